#pragma once

#include "brellix/Clock.h"

namespace brellix {

// A clock that only moves when someone waits on it: Pause advances it at once. Tests and the
// in-process simulated controller share one, so protocol pauses cost no real time.
class BRELLIX_API VirtualClock : public Clock {
 public:
  explicit VirtualClock(double start = 0.0) : now_(start) {}
  // Defined in the library, whose virtual table then comes with it: a program on Windows
  // imports the table from brellix.dll.
  ~VirtualClock() override;

  double Now() override { return now_; }
  void Pause(double seconds) override {
    if (seconds > 0) now_ += seconds;
  }
  void Advance(double seconds) { Pause(seconds); }

 private:
  double now_;
};

}  // namespace brellix
