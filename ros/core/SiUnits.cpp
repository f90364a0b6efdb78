// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "SiUnits.h"

#include <array>
#include <cctype>
#include <cmath>
#include <utility>

namespace brellix::node {
namespace {

struct Unit {
  std::string_view name;
  double si;
};

constexpr double kPoundForce = 4.4482216152605;  // N, exactly as defined
constexpr double kGramForce = 9.80665e-3;        // N, standard gravity
constexpr double kOunceForce = kPoundForce / 16;

// Units written with an SI prefix are matched with their letter case, since "mN" and "MN" are
// a billion apart; the others in any case ("LBF", "lbf", "Lbf").
constexpr std::array<Unit, 3> kSiForces{{{"N", 1.0}, {"kN", 1e3}, {"mN", 1e-3}}};
constexpr std::array<Unit, 7> kOtherForces{{{"lbf", kPoundForce},
                                            {"lb", kPoundForce},
                                            {"klbf", 1000 * kPoundForce},
                                            {"kgf", 1000 * kGramForce},
                                            {"gf", kGramForce},
                                            {"ozf", kOunceForce},
                                            {"oz", kOunceForce}}};
constexpr std::array<Unit, 3> kSiLengths{{{"m", 1.0}, {"cm", 1e-2}, {"mm", 1e-3}}};
constexpr std::array<Unit, 2> kOtherLengths{{{"in", 0.0254}, {"ft", 0.3048}}};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

template <std::size_t N, std::size_t M>
std::optional<double> Find(std::string_view name, const std::array<Unit, N>& exact,
                           const std::array<Unit, M>& anyCase) {
  for (const Unit& u : exact) {
    if (name == u.name) return u.si;
  }
  for (const Unit& u : anyCase) {
    if (SameIgnoringCase(name, u.name)) return u.si;
  }
  return std::nullopt;
}

std::optional<double> Length(std::string_view name) {
  return Find(name, kSiLengths, kOtherLengths);
}

// A force unit and a length unit, in either order.
std::optional<double> Product(std::string_view a, std::string_view b) {
  if (auto f = NewtonsPer(a)) {
    if (auto l = Length(b)) return *f * *l;
  }
  if (auto l = Length(a)) {
    if (auto f = NewtonsPer(b)) return *f * *l;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> NewtonsPer(std::string_view forceUnit) {
  return Find(forceUnit, kSiForces, kOtherForces);
}

std::optional<double> NewtonMetresPer(std::string_view torqueUnit) {
  // Joined by a separator: "N-m", "lbf-in", "N·m" (the dot in UTF-8), "N.m", "N*m".
  for (std::string_view separator : {"-", "\xC2\xB7", ".", "*"}) {
    const std::size_t at = torqueUnit.find(separator);
    if (at == std::string_view::npos) continue;
    return Product(torqueUnit.substr(0, at), torqueUnit.substr(at + separator.size()));
  }
  // Run together: "Nm", "Nmm", "inlb". Every split is tried; two readings of one name would
  // have to agree, and none of the units above makes that happen.
  std::optional<double> found;
  for (std::size_t at = 1; at < torqueUnit.size(); ++at) {
    if (auto v = Product(torqueUnit.substr(0, at), torqueUnit.substr(at))) {
      if (found && *found != *v) return std::nullopt;
      found = v;
    }
  }
  return found;
}

CountScale CountScale::ToNewtons(double countsPerForce, double countsPerTorque,
                                 const std::string& forceUnit, const std::string& torqueUnit) {
  if (!(countsPerForce > 0) || !(countsPerTorque > 0) || !std::isfinite(countsPerForce) ||
      !std::isfinite(countsPerTorque)) {
    throw UnitError("the active tool frame's calibration gives no counts per unit (" +
                    std::to_string(countsPerForce) + " per force unit, " +
                    std::to_string(countsPerTorque) +
                    " per torque unit), so its counts cannot be turned into forces and torques");
  }
  const std::optional<double> newtons = NewtonsPer(forceUnit);
  if (!newtons) {
    throw UnitError("the calibration's force unit \"" + forceUnit +
                    "\" is not one this node can turn into newtons; publish counts (~units "
                    "counts) or store a calibration in N, kN, lbf, klbf, kgf, gf or ozf");
  }
  const std::optional<double> newtonMetres = NewtonMetresPer(torqueUnit);
  if (!newtonMetres) {
    throw UnitError("the calibration's torque unit \"" + torqueUnit +
                    "\" is not one this node can turn into newton-metres; publish counts "
                    "(~units counts) or store a calibration in a force unit times m, cm, mm, "
                    "in or ft");
  }
  return {*newtons / countsPerForce, *newtonMetres / countsPerTorque};
}

}  // namespace brellix::node
