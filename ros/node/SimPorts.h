// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

namespace brellix::node {

// Makes port names "sim:..." open the simulated controller inside the node.
void RegisterSimPorts();

}  // namespace brellix::node
