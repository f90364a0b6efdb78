// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <optional>
#include <string_view>

#include "sim/ControllerState.h"

namespace brellix::sim {

// Reads a monitor condition "AXIS>LIMIT" or "AXIS<LIMIT" (axis FX..TZ in any case, limit in
// counts), as the options give it.
std::optional<MonitorCondition> ParseMonitorCondition(std::string_view text);

}  // namespace brellix::sim
