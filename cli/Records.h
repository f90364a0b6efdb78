// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Json.h"
#include "brellix/Controller.h"

namespace brellix::cli {

inline constexpr std::array<const char*, 6> kAxisKeys = {"fx", "fy", "fz", "tx", "ty", "tz"};
inline constexpr std::array<const char*, 6> kAxisLabels = {"FX", "FY", "FZ", "TX", "TY", "TZ"};

// The record the controller last delivered: status code, then FX..TZ in counts. An axis the
// controller does not output is no reading: it shows as empty (text, CSV) or null (JSON).
struct Sample {
  std::int32_t status = 0;
  std::array<std::int32_t, 6> counts{};
  std::array<bool, 6> enabled{true, true, true, true, true, true};
};

Sample LastSample(Controller& controller);

// Starts the stream, runs `readLoop` and stops the stream however the loop ends. When the loop
// fails, its error is the one the caller hears: stopping the stream is then only tidying up.
void WhileStreaming(Controller& controller, const std::function<void()>& readLoop);

// How records are shown: raw counts, or forces and torques in their calibrated units.
class Units {
 public:
  enum class Kind { kCounts, kCalibrated };

  static Units Counts();
  // Reads counts per unit and unit names of the active frame from the controller.
  static Units Calibrated(Controller& controller);
  // Counts, or the calibration read from the controller.
  static Units Of(Kind kind, Controller& controller);
  // "counts" or "cal"; anything else is a usage error.
  static Kind Parse(const std::string& name);

  bool IsCalibrated() const { return kind_ == Kind::kCalibrated; }
  // The axis in counts or units; not a number for an axis that is off.
  double Value(const Sample& sample, int axis) const;
  std::string Unit(int axis) const;  // "N", "N-m"; empty for counts
  int Decimals(int axis) const;
  // The axis as the table shows it; empty for an axis that is off.
  std::string Text(const Sample& sample, int axis) const;

  // {"units": "cal", "force_units": "N", "torque_units": "N-m"}, or {"units": "counts"}.
  void Describe(Json& object) const;
  // {"status": .., "fx": .. "tz": ..}, with "time" first when one is given and "port" after
  // it when one is (a record of one of several controllers).
  Json RecordJson(const Sample& sample, std::optional<double> time = std::nullopt,
                  const std::string* port = nullptr) const;
  // Column headings and one row of the text table; `withTime` adds a time column, and a
  // `port` text (padded to one width for every row) a port column after it.
  std::string Heading(bool withTime, const std::string& port = "") const;
  std::string Row(const Sample& sample, const std::string* time,
                  const std::string& port = "") const;
  // The CSV header and one line, with a port column after the time when `withPort` (or a
  // port is given).
  std::string CsvHeading(bool withPort = false) const;
  std::string CsvRow(const Sample& sample, const std::string& time,
                     const std::string* port = nullptr) const;

 private:
  Kind kind_ = Kind::kCounts;
  double countsPerForce_ = 1.0;
  double countsPerTorque_ = 1.0;
  std::string forceUnits_;
  std::string torqueUnits_;
};

}  // namespace brellix::cli
