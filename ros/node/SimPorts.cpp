// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "SimPorts.h"

#include "sim/SimBackend.h"

namespace brellix::node {

void RegisterSimPorts() {
  sim::RegisterSimBackend();
}

}  // namespace brellix::node
