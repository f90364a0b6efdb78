// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "calibration/CalFileSnapshot.h"

#include <cmath>
#include <limits>

#include "automation/Error.h"
#include "calibration/TransferText.h"
#include "link/CalvexFactory.h"
#include "link/Errors.h"

namespace brellix::calibration {
namespace {

constexpr double kScaledLimit = 16384.0;
// Controllers that take 16-bit matrices store a gauge's bias as 32768 - 16 x unbiased, the
// product in 16 bits: the unbiased value must lie within -2047..2047.
constexpr int kLargestUnbiased = 2047;
// What the controller takes in its settings lines ("DSfc,n" and the like): a 16-bit number.
constexpr int kSmallestSetting = -32768;
constexpr int kLargestSetting = 32767;
// The gauges a controller reads ("DGn,n").
constexpr int kGauges = 8;
// The tool frames a controller keeps: one digit, as its "TF" reply shows the number.
constexpr int kToolFrames = 10;

std::string Entry(int row, int col) {
  return "(" + std::to_string(row) + "," + std::to_string(col) + ")";
}

// The cast matters where char is signed: a byte of 0x80 or above would otherwise compare as
// negative and count as a control character.
bool HoldsControlCharacter(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

CalFileSnapshot LoadCalFileSnapshot(const std::string& fileName) {
  return SnapshotOf(*LoadCalFileForTransfer(fileName));
}

CalFileSnapshot SnapshotOf(const calvex::CalvexWriterInterface& file_) {
  const calvex::CalvexWriterInterface* file = &file_;
  CalFileSnapshot s;
  s.serialNumber = file->SerialNumber();
  s.partType = file->PartType();
  s.forceUnits = file->ForceUnits();
  s.torqueUnits = file->TorqueUnits();
  s.countsPerForce = file->CountsPerForce();
  s.countsPerTorque = file->CountsPerTorque();
  s.maxForce = file->MaxForce();
  s.maxTorque = file->MaxTorque();
  s.toolFrame = file->ToolFrame();
  s.numGages = file->NumGages();
  for (std::int16_t i = 0; i < 8; ++i) {
    s.biasVector[i] = file->BiasVectorString(i);
    s.unbiasedVector[i] = file->UnbiasedVector(i);
  }
  s.maxAbsEntry = 0;
  for (std::int16_t row = 0; row < 6; ++row) {
    for (std::int16_t col = 0; col < 8; ++col) {
      double entry = file->CalibrationMatrix(row, col);
      s.matrix[row][col] = entry;
      // A NaN entry makes the largest one NaN, so that the scaling refuses the matrix.
      if (std::isnan(s.maxAbsEntry)) continue;
      // A comparison with NaN is false, so without the isnan test a NaN entry would be passed
      // over.
      if (std::isnan(entry) || std::fabs(entry) > s.maxAbsEntry) s.maxAbsEntry = std::fabs(entry);
    }
  }
  s.thermistor = file->ThermistorValue();
  for (std::int16_t i = 0; i < 6; ++i) {
    s.axisRange[i] = file->AxisRange(i);
    s.biasSlope[i] = file->BiasSlope(i);
  }
  s.gainSlope = file->GainSlope();
  return s;
}

// Picks one power of two for the whole matrix. With a largest entry of 100 the quotient is 163.84,
// its base-2 logarithm about 7.36, so the scale is 128 and that entry becomes 12800.
void ComputeIntegerMatrix(CalFileSnapshot& calFile) {
  const double largest = calFile.maxAbsEntry;
  // The negated comparison also catches NaN. At exactly 0.5 the quotient would be 32768 and the
  // scale 2^15, one more than matrixScale can hold. An infinite entry would give a logarithm that
  // has no int value.
  if (!(largest > 0.5) || !std::isfinite(largest)) {
    throw errors::CalFileNotAccepted(
        "the largest entry of the calibration matrix is " + ShortestText(largest) +
        "; the controller's matrix scale needs a largest entry above 0.5");
  }
  const double q = kScaledLimit / largest;
  const auto n = static_cast<int>(std::trunc(std::log(q) / std::log(2.0)));
  // Below 1 the scale would round to 0 and every entry with it.
  const double scale = std::ldexp(1.0, std::max(n, 0));
  // Filled aside and copied to the snapshot only after the last entry has passed, so a refusal
  // leaves the snapshot's scale and integer matrix as they were.
  std::array<std::array<std::int16_t, 8>, 6> scaled{};
  for (int row = 0; row < 6; ++row) {
    for (int col = 0; col < 8; ++col) {
      const double value = std::nearbyint(scale * calFile.matrix[row][col]);
      // Matters once the scale has stopped at 1: an entry of 20000 still fits and is taken, one of
      // 40000 is refused.
      if (!(value >= std::numeric_limits<std::int16_t>::min() &&
            value <= std::numeric_limits<std::int16_t>::max())) {
        throw errors::CalFileNotAccepted("the calibration matrix entry " + Entry(row, col) +
                                         " is " + ShortestText(calFile.matrix[row][col]) +
                                         ", which does not fit 16 bits");
      }
      scaled[row][col] = static_cast<std::int16_t>(value);
    }
  }
  calFile.matrixScale = static_cast<std::int16_t>(scale);
  calFile.intMatrix = scaled;
}

void CheckControllerCanTake(const CalFileSnapshot& calFile, bool supports16Bit) {
  if (supports16Bit) {
    for (int i = 0; i < 8; ++i) {
      const int u = calFile.unbiasedVector[i];
      if (u > kLargestUnbiased || u < -kLargestUnbiased) {
        throw errors::CalFileNotAccepted("the unbiased value " + std::to_string(u) + " of gauge " +
                                         std::to_string(i) + " does not fit: 16 x " +
                                         std::to_string(u) + " is beyond 16 bits");
      }
    }
  }
  const struct {
    const char* name;
    double value;
  } numbers[] = {
      {"counts per force", calFile.countsPerForce},
      {"counts per torque", calFile.countsPerTorque},
      {"rated force", calFile.maxForce},
      {"rated torque", calFile.maxTorque},
      {"range of axis 0", calFile.axisRange[0]},
      {"range of axis 1", calFile.axisRange[1]},
      {"range of axis 2", calFile.axisRange[2]},
      {"range of axis 3", calFile.axisRange[3]},
      {"range of axis 4", calFile.axisRange[4]},
      {"range of axis 5", calFile.axisRange[5]},
  };
  for (const auto& n : numbers) {
    if (!std::isfinite(n.value)) {
      throw errors::CalFileNotAccepted(std::string("the ") + n.name + " is " +
                                       ShortestText(n.value) +
                                       ", not a number the controller takes");
    }
  }
  // The analog range goes out as counts per unit times the range, in 32 bits.
  for (int i = 0; i < 6; ++i) {
    const double f = i < 3 ? calFile.countsPerForce : calFile.countsPerTorque;
    const double r = std::nearbyint(f * calFile.axisRange[i]);
    if (!(r >= std::numeric_limits<std::int32_t>::min() &&
          r <= std::numeric_limits<std::int32_t>::max())) {
      throw errors::CalFileNotAccepted("the range of axis " + std::to_string(i) + ", " +
                                       ShortestText(calFile.axisRange[i]) +
                                       ", gives more counts than 32 bits hold");
    }
  }
  // What the settings lines carry, within what the controller takes of each: a value it refuses
  // would stop the download halfway.
  const struct {
    const char* name;
    double value;
  } settings[] = {
      {"counts per force unit", calFile.countsPerForce < 1 ? 1 : calFile.countsPerForce},
      {"counts per torque unit", calFile.countsPerTorque < 1 ? 1 : calFile.countsPerTorque},
      {"rated force", calFile.maxForce},
      {"rated torque", calFile.maxTorque},
  };
  for (const auto& setting : settings) {
    const double sent = std::nearbyint(setting.value);
    if (sent < kSmallestSetting || sent > kLargestSetting) {
      throw errors::CalFileNotAccepted(
          std::string("the ") + setting.name + " is " + ShortestText(setting.value) +
          ", which the controller does not take (it takes " + std::to_string(kSmallestSetting) +
          " to " + std::to_string(kLargestSetting) + ")");
    }
  }
  if (calFile.numGages < 0 || calFile.numGages > kGauges) {
    throw errors::CalFileNotAccepted("the number of gauges is " + std::to_string(calFile.numGages) +
                                     ", which the controller does not take (it takes 0 to " +
                                     std::to_string(kGauges) + ")");
  }
  // Text that ends up on a command line must not end that line or start another.
  if (HoldsControlCharacter(calFile.serialNumber)) {
    throw errors::CalFileNotAccepted("the serial number holds a control character");
  }
  if (HoldsControlCharacter(calFile.partType)) {
    throw errors::CalFileNotAccepted("the part type holds a control character");
  }
}

std::int16_t DownloadFrame(std::int16_t toolFrame, const CalFileSnapshot& calFile) {
  const std::int16_t frame = toolFrame == -1 ? calFile.toolFrame : toolFrame;
  if (frame < 0 || frame >= kToolFrames) {
    throw automation::Error(automation::runtime::kInvalidArgument,
                            "Tool frame " + std::to_string(frame) +
                                " cannot take a download: the controller keeps frames 0 to " +
                                std::to_string(kToolFrames - 1) +
                                ", or -1 for the calibration file's own");
  }
  return frame;
}

}  // namespace brellix::calibration
