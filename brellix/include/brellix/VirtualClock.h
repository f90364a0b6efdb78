// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include "brellix/Clock.h"

namespace brellix {

/// A clock that only moves when someone waits on it: Pause advances it at once. Tests and the
/// in-process simulated controller share one, so protocol pauses cost no real time. Not for a
/// real line: every wait for an answer would end at once.
class BRELLIX_API VirtualClock : public Clock {
 public:
  /// A clock that reads `start` seconds.
  explicit VirtualClock(double start = 0.0) : now_(start) {}
  // Defined in the library, whose virtual table then comes with it: a program on Windows
  // imports the table from brellix.dll.
  ~VirtualClock() override;

  /// The seconds the waits so far add up to, from the start.
  double Now() override { return now_; }
  /// Moves the clock on by `seconds` at once; a pause of no time or less moves nothing.
  void Pause(double seconds) override {
    if (seconds > 0) now_ += seconds;
  }
  /// The same as Pause, for a test that moves time on its own.
  void Advance(double seconds) { Pause(seconds); }

 private:
  double now_;
};

}  // namespace brellix
