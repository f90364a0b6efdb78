// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <chrono>
#include <thread>

#include "brellix/Clock.h"
#include "brellix/VirtualClock.h"

namespace brellix {
namespace {

class MonotonicClock : public Clock {
 public:
  double Now() override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
  // Sleeps to an absolute deadline, so a wake-up that comes early sleeps again instead of
  // cutting the pause short.
  void Pause(double seconds) override {
    if (seconds <= 0) return;
    using namespace std::chrono;
    auto deadline =
        steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(seconds));
    std::this_thread::sleep_until(deadline);
  }
};

}  // namespace

std::shared_ptr<Clock> RealClock() {
  static std::shared_ptr<Clock> clock = std::make_shared<MonotonicClock>();
  return clock;
}

VirtualClock::~VirtualClock() = default;

}  // namespace brellix
