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

}  // namespace brellix
