// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "LoadFindings.h"

#include <array>
#include <cmath>
#include <string_view>
#include <vector>

namespace calvex {
namespace {

constexpr int kRows = 6;
constexpr int kColumns = 8;
constexpr std::array<std::string_view, kRows> kAxes = {"FX", "FY", "FZ", "TX", "TY", "TZ"};

bool Positive(double value) {
  return std::isfinite(value) && value > 0;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

}  // namespace

std::string MissingValues(const CalvexWriterInterface& file, const LoadFindings& findings) {
  std::vector<std::string> missing;
  if (!findings.matrixSection) {
    missing.push_back("the calibration matrix");
  } else if (findings.matrixEntries < kRows * kColumns) {
    const int row = findings.matrixEntries / kColumns;
    const int column = findings.matrixEntries % kColumns;
    const std::string axis(kAxes[static_cast<std::size_t>(row)]);
    missing.push_back(column == 0 ? "the calibration matrix from row " + axis + " on"
                                  : "the calibration matrix from row " + axis + ", gauge " +
                                        std::to_string(column) + " on");
  }
  if (!Positive(file.CountsPerForce())) missing.push_back("the counts per force unit");
  if (!Positive(file.CountsPerTorque())) missing.push_back("the counts per torque unit");
  if (file.ForceUnits().empty()) missing.push_back("the force unit");
  if (file.TorqueUnits().empty()) missing.push_back("the torque unit");
  // The rated loads and axis ranges stand in the header, which a file cut short does not read
  // without: a range is missing only where the end of the file cut its section.
  if (!findings.cutSection.empty()) {
    missing.push_back("the end of its \"" + findings.cutSection +
                      "\" section (the file ends inside a value)");
  }
  return Join(missing);
}

}  // namespace calvex
