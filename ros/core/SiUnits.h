// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brellix::node {

// Newtons in one of a force unit the controller's calibration names ("N", "lbf", "kgf", ...);
// nothing for a name this node does not know, which is never guessed at.
std::optional<double> NewtonsPer(std::string_view forceUnit);
// Newton-metres in one of a torque unit: "N-m", "Nmm", "lbf-in", "in-lb", ... (a force unit
// and a length unit joined by "-", "·", "." or "*", in either order, or run together).
std::optional<double> NewtonMetresPer(std::string_view torqueUnit);

// A unit of the calibration that cannot be turned into newtons or newton-metres.
class UnitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What one count of a force axis and of a torque axis is worth in what the node publishes.
struct CountScale {
  double force = 1.0;
  double torque = 1.0;

  // Counts as they are.
  static CountScale Counts() { return {}; }
  // Counts to N and N·m from the active frame's calibration: counts per force unit and per
  // torque unit, and the units' names. Refuses counts per unit that are not above 0 and units
  // it does not know, since either would publish numbers that look right and are not.
  static CountScale ToNewtons(double countsPerForce, double countsPerTorque,
                              const std::string& forceUnit, const std::string& torqueUnit);
};

}  // namespace brellix::node
