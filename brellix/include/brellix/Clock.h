#pragma once

#include <memory>

#include "brellix/Export.h"

namespace brellix {

// The seconds clock of the protocol's timing. Now() never jumps back; Pause blocks the caller
// until the time has passed, without yielding to the user interface.
class BRELLIX_API Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() = 0;
  virtual void Pause(double seconds) = 0;
};

// The machine's monotonic clock; Pause sleeps until the deadline.
BRELLIX_API std::shared_ptr<Clock> RealClock();

}  // namespace brellix
