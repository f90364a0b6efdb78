// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "brellix/SerialPort.h"

#include <algorithm>

namespace brellix {
namespace {

// How often a port that cannot block on its line is looked at.
constexpr double kLookInterval = 0.001;
// What is left of a wait that has, for all purposes, run out.
constexpr double kClockResolution = 1e-9;

}  // namespace

std::int32_t SerialPort::WaitForInput(std::int32_t count, double seconds, Clock& clock) {
  const double deadline = clock.Now() + seconds;
  std::int32_t waiting = InputCount();
  while (waiting < count) {
    const double left = deadline - clock.Now();
    if (left <= kClockResolution) break;
    clock.Pause(std::min(left, kLookInterval));
    waiting = InputCount();
  }
  return waiting;
}

std::int32_t SerialPort::ReadThrough(std::string& into, std::string_view stops, std::size_t limit) {
  std::int32_t last = -1;
  for (std::size_t taken = 0; taken < limit; ++taken) {
    last = ReadByte();
    if (last < 0) return -1;
    into.push_back(static_cast<char>(last));
    if (stops.find(static_cast<char>(last)) != std::string_view::npos) break;
  }
  return last;
}

}  // namespace brellix
