// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "calvex/CalvexWriterInterface.h"

namespace brellix::calibration {

// The values of a calibration file that a download sends and a verification compares, copied
// from the file once, so that neither reads the file again.
struct CalFileSnapshot {
  std::string serialNumber;
  std::string partType;
  std::string forceUnits;
  std::string torqueUnits;
  double countsPerForce = 0;
  double countsPerTorque = 0;
  double maxForce = 0;
  double maxTorque = 0;
  std::int16_t toolFrame = 0;
  std::int16_t numGages = 0;
  std::array<std::int16_t, 8> biasVector{};
  std::array<std::int16_t, 8> unbiasedVector{};
  std::array<std::array<double, 8>, 6> matrix{};  // axes FX..TZ by gauges 0..7
  double maxAbsEntry = 0;                         // the largest |entry| of the matrix
  std::int16_t thermistor = 0;
  std::array<double, 6> axisRange{};
  std::array<std::int16_t, 6> biasSlope{};
  std::int16_t gainSlope = 0;
  // Computed by ComputeIntegerMatrix.
  std::int16_t matrixScale = 0;
  std::array<std::array<std::int16_t, 8>, 6> intMatrix{};
};

// Loads the file through a new Calvex.CalvexWriter and copies its values. A file that cannot be
// loaded fails as the loader says, and no snapshot is returned.
CalFileSnapshot LoadCalFileSnapshot(const std::string& fileName);
// The values of a calibration file already loaded.
CalFileSnapshot SnapshotOf(const calvex::CalvexWriterInterface& file);

// Scales the matrix to 16-bit integers: matrixScale is the largest power of two that keeps every
// scaled entry within 16384. A matrix the controller cannot take (its largest entry 0.5 or less,
// or not a number, or an entry that does not fit 16 bits even unscaled) is refused with error
// 2486 naming the value, and the snapshot keeps no scale.
void ComputeIntegerMatrix(CalFileSnapshot& calFile);

// Refuses, with error 2486 naming the value, what else the controller could not take from the
// file: an unbiased value whose 16-bit bias product overflows (controllers that take 16-bit
// matrices store 32768 - 16 x unbiased), a count or range that is not a finite number, a count or
// rated load beyond the 16 bits of its settings line, a number of gauges outside 0..8, and text
// for a command line that holds a control character. Nothing has been sent when it refuses.
void CheckControllerCanTake(const CalFileSnapshot& calFile, bool supports16Bit);

// The tool frame a download goes to: toolFrame, or the file's own for -1. A frame the controller
// does not keep (outside 0..9) is refused with error 5 (invalid argument).
std::int16_t DownloadFrame(std::int16_t toolFrame, const CalFileSnapshot& calFile);

}  // namespace brellix::calibration
