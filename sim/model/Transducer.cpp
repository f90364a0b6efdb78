// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Transducer.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace brellix::sim {

namespace {

// SplitMix64: a small, well-mixed hash, so every sample's noise follows from the seed alone.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd, so the
// result runs from 0 to just below 1.
double Unit(std::uint64_t bits) {
  return static_cast<double>(bits >> 11) / 9007199254740992.0;
}

using Matrix6 = std::array<std::array<double, 6>, 6>;

// Gauss-Jordan elimination: the row steps that turn the copy a into the identity turn inv from the
// identity into the inverse.
Matrix6 Inverse(Matrix6 a) {
  Matrix6 inv{};
  for (int i = 0; i < 6; ++i) inv[i][i] = 1.0;
  for (int col = 0; col < 6; ++col) {
    // The largest remaining entry of the column becomes the pivot, which keeps rounding errors
    // small and avoids dividing by a zero on the diagonal.
    int pivot = col;
    for (int r = col + 1; r < 6; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    if (std::fabs(a[pivot][col]) < 1e-12) throw std::logic_error("gauge response is singular");
    std::swap(a[col], a[pivot]);
    std::swap(inv[col], inv[pivot]);
    // Saved first, because the loop overwrites a[col][col] with 1 at k == col; f below is saved
    // for the same reason.
    double p = a[col][col];
    for (int k = 0; k < 6; ++k) {
      a[col][k] /= p;
      inv[col][k] /= p;
    }
    for (int r = 0; r < 6; ++r) {
      if (r == col) continue;
      double f = a[r][col];
      for (int k = 0; k < 6; ++k) {
        a[r][k] -= f * a[col][k];
        inv[r][k] -= f * inv[col][k];
      }
    }
  }
  return inv;
}

}  // namespace

Transducer::Transducer(const SimOptions& options) : seed_(options.seed), vary_(options.vary) {
  // Each gauge mostly feels one axis and a little of the others: ADC counts per newton and per
  // newton-metre.
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      double sensitivity = j < 3 ? 25.0 : 500.0;
      // Does not depend on the seed, so every Transducer has the same response and the same
      // factory calibration.
      double crossTalk = i == j ? 1.0 : 0.15 * std::sin(1.0 + 3.0 * i + 5.0 * j);
      response_[i][j] = sensitivity * crossTalk;
    }
  }
  for (int j = 0; j < 6; ++j) {
    // Periods run from 4 to just below 12. They use hash inputs seed*16 + 0..5 and the phases
    // seed*16 + 8..13, so neither shares a value with the other or with the next seed.
    periods_[j] = 4.0 + 8.0 * Unit(Mix(seed_ * 16 + static_cast<std::uint64_t>(j)));
    phases_[j] = 2.0 * std::numbers::pi * Unit(Mix(seed_ * 16 + 8 + static_cast<std::uint64_t>(j)));
  }
}

std::array<double, 6> Transducer::LoadAt(const std::array<double, 6>& steady, double t) const {
  std::array<double, 6> out = steady;
  // Without variation the steady load comes back bit for bit.
  if (vary_ == 0.0) return out;
  for (int j = 0; j < 6; ++j) {
    out[j] += vary_ * std::sin(2.0 * std::numbers::pi * t / periods_[j] + phases_[j]);
  }
  return out;
}

std::array<double, kGaugeChannels> Transducer::Gauges(const std::array<double, 6>& load) const {
  std::array<double, kGaugeChannels> g{};
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) g[i] += response_[i][j] * load[j];
  }
  return g;
}

double Transducer::Noise(std::uint64_t sample, int axis) const {
  // Eight numbers are set aside per sample, so axes 0 to 7 never share an input. The value follows
  // from seed, sample and axis alone, whatever the order of calls.
  std::uint64_t bits = Mix(Mix(seed_) ^ (sample * 8 + static_cast<std::uint64_t>(axis)));
  return 2.0 * Unit(bits) - 1.0;
}

FrameCalibration Transducer::FactoryCalibration() const {
  // The matrix that undoes the gauge response and scales to counts per unit, stored the way the
  // controller keeps it: 16-bit entries and a power-of-two scale that keeps them within 16384.
  Matrix6 inverse = Inverse(response_);
  std::array<std::array<double, 6>, 6> real{};
  double largest = 0.0;
  for (int a = 0; a < 6; ++a) {
    double perUnit = a < 3 ? kCountsPerForce : kCountsPerTorque;
    for (int g = 0; g < 6; ++g) {
      real[a][g] = perUnit * inverse[a][g];
      largest = std::max(largest, std::fabs(real[a][g]));
    }
  }
  // The cast rounds the exponent down, so the largest entry stays within 16384: for 3.0 the ratio
  // is about 5461, the exponent 12, the scale 4096 and the stored entry 12288.
  auto exponent = static_cast<int>(std::log(16384.0 / largest) / std::log(2.0));
  std::int32_t scale = 1 << exponent;

  FrameCalibration cal;
  for (int a = 0; a < 6; ++a) {
    for (int g = 0; g < 6; ++g) {
      cal.matrix[a][g] = static_cast<std::int16_t>(std::nearbyint(real[a][g] * scale));
    }
  }
  // One scale serves force and torque, since largest was taken over all six rows.
  cal.fscalar = cal.tscalar = scale;
  cal.fcounts = kCountsPerForce;
  cal.tcounts = kCountsPerTorque;
  cal.frated = 580;
  cal.trated = 20;
  cal.btemp = cal.gtemp = 2048;
  cal.biasSlope = {-3, 5, 0, 12, -7, 2};
  cal.gainSlope = {10, 10, 10, 10, 10, 10};
  cal.serial = "FT12345";
  cal.partType = "SIM-45";
  return cal;
}

}  // namespace brellix::sim
