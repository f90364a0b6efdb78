#pragma once

namespace brellix::node {

// Makes port names "sim:..." open the simulated controller inside the node.
void RegisterSimPorts();

}  // namespace brellix::node
