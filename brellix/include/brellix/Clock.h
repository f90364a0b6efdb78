// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <memory>

#include "brellix/Export.h"

namespace brellix {

/// The seconds clock of the protocol's timing: the pauses the protocol needs, and the
/// deadlines of every wait.
class BRELLIX_API Clock {
 public:
  virtual ~Clock() = default;  ///< Releases the clock.
  /// Seconds since some start; never jumps back.
  virtual double Now() = 0;
  /// Blocks the caller until `seconds` have passed, without yielding to the user interface.
  virtual void Pause(double seconds) = 0;
};

/// The machine's monotonic clock; Pause sleeps until the deadline, using no processor.
BRELLIX_API std::shared_ptr<Clock> RealClock();

}  // namespace brellix
