#include "SimPorts.h"

#include "sim/SimBackend.h"

namespace brellix::node {

void RegisterSimPorts() {
  sim::RegisterSimBackend();
}

}  // namespace brellix::node
