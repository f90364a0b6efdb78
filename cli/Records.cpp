// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Records.h"

#include <algorithm>
#include <limits>

#include "Output.h"
#include "Session.h"

namespace brellix::cli {
namespace {

constexpr std::size_t kColumn = 12;

// Text that fills the width or exceeds it still gets one blank in front, so neighbours never run
// together: with width 12, "FX" gets ten blanks, and a text of 13 characters takes 14 and pushes
// the rest of its row to the right.
std::string PadLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? " " + text : std::string(width - text.size(), ' ') + text;
}

// A CSV field: quoted when it holds a comma, a quote or a line break ("sim:loaded,noise=3").
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // A quote inside the field is doubled, so a"b becomes "a""b".
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

// Asks for no new record itself: the caller must have read one first, as RunRead does with
// QuickData. Element 0 is the status and elements 1 to 6 are FX to TZ, hence the i + 1.
Sample LastSample(Controller& controller) {
  Sample sample;
  sample.status = controller.SensorDataRecord(0);
  for (std::size_t i = 0; i < 6; ++i) {
    sample.counts[i] = controller.SensorDataRecord(static_cast<std::int16_t>(i + 1));
    sample.enabled[i] = controller.IsEnabled(kAxisLabels[i]);
  }
  return sample;
}

void WhileStreaming(Controller& controller, const std::function<void()>& readLoop) {
  // Outside the try, so a start that fails goes straight to the caller and no stop is sent.
  controller.StartStreaming();
  try {
    readLoop();
  } catch (...) {
    // An error of the stop is swallowed here; the rethrow below then still carries the loop's own
    // error.
    try {
      controller.StopStreaming();
    } catch (...) {
    }
    throw;
  }
  // After a loop that ended well, a failing stop is a real error and reaches the caller.
  controller.StopStreaming();
}

Units Units::Counts() {
  return Units();
}

Units Units::Calibrated(Controller& controller) {
  // Comes before the first calibration query, so a run without a restart gets a usage error that
  // names the remedy.
  RequireGeneration(controller);
  Units units;
  units.kind_ = Kind::kCalibrated;
  units.countsPerForce_ = controller.CountsPerForce();
  units.countsPerTorque_ = controller.CountsPerTorque();
  units.forceUnits_ = controller.ForceUnits();
  units.torqueUnits_ = controller.TorqueUnits();
  // Written as "not greater than zero" so that a value that is not a number is refused along with
  // zero and negative ones.
  if (!(units.countsPerForce_ > 0) || !(units.countsPerTorque_ > 0)) {
    // Dividing by nothing would print infinities as forces: say what is wrong instead.
    throw automation::Error(automation::runtime::kDivisionByZero,
                            "The controller reports no counts per unit for the active tool "
                            "frame, so records cannot be shown in calibrated units");
  }
  return units;
}

// Counts ask nothing of the controller, so they also work when it was not restarted; only the
// calibrated kind needs its generation.
Units Units::Of(Kind kind, Controller& controller) {
  return kind == Kind::kCalibrated ? Calibrated(controller) : Counts();
}

Units::Kind Units::Parse(const std::string& name) {
  if (name == "counts") return Kind::kCounts;
  if (name == "cal") return Kind::kCalibrated;
  throw UsageError("--units takes counts or cal, not " + name);
}

double Units::Value(const Sample& sample, int axis) const {
  if (!sample.enabled[static_cast<std::size_t>(axis)]) {
    // Keeps an axis that is off apart from a true zero. Text, RecordJson and CsvRow test `enabled`
    // themselves, so this value does not get into their output.
    return std::numeric_limits<double>::quiet_NaN();
  }
  double counts = sample.counts[static_cast<std::size_t>(axis)];
  if (kind_ == Kind::kCounts) return counts;
  // Axes 0 to 2 are forces and 3 to 5 torques, each group with its own divisor: 500 counts at 100
  // counts per unit give 5.
  return counts / (axis < 3 ? countsPerForce_ : countsPerTorque_);
}

std::string Units::Unit(int axis) const {
  if (kind_ == Kind::kCounts) return "";
  return axis < 3 ? forceUnits_ : torqueUnits_;
}

// The number of decimals follows from the counts per unit and not from the value, so all the rows
// of a column have the same number.
int Units::Decimals(int axis) const {
  if (kind_ == Kind::kCounts) return 0;
  return DecimalsFor(axis < 3 ? countsPerForce_ : countsPerTorque_);
}

std::string Units::Text(const Sample& sample, int axis) const {
  if (!sample.enabled[static_cast<std::size_t>(axis)]) return "";
  if (kind_ == Kind::kCounts) return std::to_string(sample.counts[static_cast<std::size_t>(axis)]);
  return Fixed(Value(sample, axis), Decimals(axis));
}

void Units::Describe(Json& object) const {
  object.Set("units", kind_ == Kind::kCounts ? "counts" : "cal");
  if (kind_ == Kind::kCalibrated) {
    object.Set("force_units", forceUnits_);
    object.Set("torque_units", torqueUnits_);
    object.Set("counts_per_force", countsPerForce_);
    object.Set("counts_per_torque", countsPerTorque_);
  }
}

// A null `port` and an absent `time` leave their keys out altogether, while an axis that is off
// keeps its key with null.
Json Units::RecordJson(const Sample& sample, std::optional<double> time,
                       const std::string* port) const {
  Json record = Json::MakeObject();
  if (time) record.Set("time", *time);
  if (port) record.Set("port", *port);
  record.Set("status", sample.status);
  for (int i = 0; i < 6; ++i) {
    auto axis = static_cast<std::size_t>(i);
    if (!sample.enabled[axis]) {
      record.Set(kAxisKeys[axis], Json());
    } else if (kind_ == Kind::kCounts) {
      record.Set(kAxisKeys[axis], sample.counts[axis]);
    } else {
      // The quotient goes out as it is, without the rounding to Decimals() that the text table
      // gets.
      record.Set(kAxisKeys[axis], Value(sample, i));
    }
  }
  return record;
}

std::string Units::Heading(bool withTime, const std::string& port) const {
  std::string line = withTime ? PadLeft("time", kColumn) : "";
  if (!port.empty()) line += "  " + port;
  // The widths here must match those in Row: 8 after a time column, 7 without one, then kColumn
  // for each axis. `port` must be padded as in the rows, since it is added as it stands.
  line += PadLeft("status", withTime ? 8 : 7);
  for (int i = 0; i < 6; ++i) {
    std::string label = kAxisLabels[static_cast<std::size_t>(i)];
    if (kind_ == Kind::kCalibrated) label += " (" + Unit(i) + ")";
    line += PadLeft(label, kColumn);
  }
  return line;
}

std::string Units::Row(const Sample& sample, const std::string* time,
                       const std::string& port) const {
  std::string line = time ? PadLeft(*time, kColumn) : "";
  if (!port.empty()) line += "  " + port;
  // The status always has a digit, so the trimming of blanks at the end of this function always
  // finds a place to stop.
  line += PadLeft(std::to_string(sample.status), time ? 8 : 7);
  // An axis that is off gives an empty text, which is padded to a full column, so the axes after
  // it stay under their headings.
  for (int i = 0; i < 6; ++i) line += PadLeft(Text(sample, i), kColumn);
  // Axes that are off at the end leave only blanks there.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::string Units::CsvHeading(bool withPort) const {
  std::string line = withPort ? "time,port,status" : "time,status";
  for (int i = 0; i < 6; ++i) {
    line += ",";
    line += kAxisKeys[static_cast<std::size_t>(i)];
    // The unit becomes part of the column name, such as "fx_N", so a calibrated file tells its
    // units even without the comment lines.
    if (kind_ == Kind::kCalibrated) line += "_" + Unit(i);
  }
  return line;
}

std::string Units::CsvRow(const Sample& sample, const std::string& time,
                          const std::string* port) const {
  std::string line =
      time + "," + (port ? CsvField(*port) + "," : "") + std::to_string(sample.status);
  for (int i = 0; i < 6; ++i) {
    line += ",";
    // The comma is already written, so an axis that is off leaves an empty field and each line has
    // as many fields as the heading: with FY off, "0.5,0,12,,7" and so on.
    if (!sample.enabled[static_cast<std::size_t>(i)]) continue;
    line += kind_ == Kind::kCounts ? Text(sample, i) : Shortest(Value(sample, i));
  }
  return line;
}

}  // namespace brellix::cli
