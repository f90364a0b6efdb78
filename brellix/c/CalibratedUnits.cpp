// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "CalibratedUnits.h"

#include <limits>

#include "automation/Error.h"
#include "brellix/ErrorNumbers.h"

namespace brellix::c {
namespace {

// Turns the six raw count records of a controller into forces and torques. The constructor reads
// the two divisors and the axis flags once and refuses divisors that are not positive; Values then
// works from those stored numbers and the controller's last record. The order here, forces first
// and then torques, is the index both of them use.
constexpr const char* kAxes[6] = {"FX", "FY", "FZ", "TX", "TY", "TZ"};

}  // namespace

CalibratedUnits::CalibratedUnits(Controller& controller) {
  // Guessing the generation would give forces in the wrong units.
  if (!(controller.FirmwareVersion() > 0.0)) {
    throw automation::Error(errc::kCalibrationInfo, "The calibration info could not be read.",
                            "the controller has not been restarted since its port opened, so "
                            "where it keeps its calibration information is not known: open the "
                            "port with reset-on-open, or call brellix_reset first");
  }
  perForce_ = controller.CountsPerForce();
  perTorque_ = controller.CountsPerTorque();
  // Written as !(x > 0) so that a NaN is refused along with zero and negative counts.
  if (!(perForce_ > 0) || !(perTorque_ > 0)) {
    // Dividing by nothing would give infinities as forces: say what is wrong instead.
    throw automation::Error(automation::runtime::kDivisionByZero,
                            automation::RuntimeDescription(automation::runtime::kDivisionByZero),
                            "the controller reports no counts per unit for the active tool "
                            "frame, so records cannot be given in calibrated units");
  }
  for (std::size_t i = 0; i < 6; ++i) enabled_[i] = controller.IsEnabled(kAxes[i]);
}

void CalibratedUnits::Values(Controller& controller, double* values,
                             std::int32_t* statusCode) const {
  for (std::size_t i = 0; i < 6; ++i) {
    // Record 0 is the status code, so axis i is record i + 1. For TX, i is 3: record 4 holding 500
    // counts at 50 counts per torque unit gives 10.
    const auto counts =
        static_cast<double>(controller.SensorDataRecord(static_cast<std::int16_t>(i + 1)));
    values[i] = enabled_[i] ? counts / (i < 3 ? perForce_ : perTorque_)
                            : std::numeric_limits<double>::quiet_NaN();
  }
  if (statusCode != nullptr) *statusCode = controller.SensorDataRecord(0);
}

}  // namespace brellix::c
