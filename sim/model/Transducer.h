// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>

#include "sim/ControllerState.h"
#include "sim/SimOptions.h"

namespace brellix::sim {

// The simulated sensor body: six strain gauges that answer a load, a thermistor, and the
// factory calibration that turns the gauges back into counts.
class Transducer {
 public:
  static constexpr std::int32_t kCountsPerForce = 40;
  static constexpr std::int32_t kCountsPerTorque = 1000;
  static constexpr std::int32_t kThermistor = 2070;

  explicit Transducer(const SimOptions& options);

  // The load at time t: the steady load plus the slow, seeded variation.
  std::array<double, 6> LoadAt(const std::array<double, 6>& steady, double t) const;
  // Gauge signals for a load, gauges 0..5; channels 6 and 7 carry no gauge.
  std::array<double, kGaugeChannels> Gauges(const std::array<double, 6>& load) const;
  // Seeded noise in -1..1 for one sample of one axis.
  double Noise(std::uint64_t sample, int axis) const;
  // The calibration the controller leaves the factory with.
  FrameCalibration FactoryCalibration() const;

 private:
  std::array<std::array<double, 6>, 6> response_{};  // gauge i per unit load on axis j
  std::array<double, 6> periods_{}, phases_{};
  std::uint64_t seed_;
  double vary_;
};

}  // namespace brellix::sim
