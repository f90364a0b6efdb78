// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/LineSpeed.h"

namespace brellix {
namespace {

// Windows hands the rate to the driver as a number; the driver refuses what its UART cannot
// make when the port opens. Below 50 and above 4 Mbit/s no serial adapter goes.
constexpr int kSlowest = 50;
constexpr int kFastest = 4000000;

}  // namespace

std::optional<LineSpeed> LineSpeedOf(int baud) {
  if (baud < kSlowest || baud > kFastest) return std::nullopt;
  return static_cast<LineSpeed>(baud);
}

// A DCB takes MARKPARITY and SPACEPARITY.
bool SupportsStickParity() {
  return true;
}

}  // namespace brellix
