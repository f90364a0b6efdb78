// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>

#include "brellix/Controller.h"

namespace brellix::c {

// How counts become forces and torques in the active tool frame: counts per unit, and which
// axes the records carry (the others are no reading: NaN). Read once, before the records it
// converts, since the controller cannot be asked while it streams.
class CalibratedUnits {
 public:
  // Fails when the controller cannot tell its calibration: not restarted since its port opened
  // (the generation, and so where the information is kept, is not known), or no counts per unit.
  explicit CalibratedUnits(Controller& controller);

  // The last record of `controller` in these units; its status code into *statusCode if given.
  void Values(Controller& controller, double* values, std::int32_t* statusCode) const;

 private:
  double perForce_ = 1.0, perTorque_ = 1.0;
  std::array<bool, 6> enabled_{};
};

}  // namespace brellix::c
