// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "TempFolder.h"
#include "link/CalvexFactory.h"

namespace brellix::testing {

// The values of a calibration file for a test; Write saves them through a CalvexWriter.
struct TestCalFile {
  std::string partType = "FT-Test";
  std::string serialNumber = "FT4321";
  double countsPerForce = 40;
  double countsPerTorque = 1000;
  std::string forceUnits = "N";
  std::string torqueUnits = "N-m";
  std::string distanceUnits = "m";
  double maxForce = 580;
  double maxTorque = 20;
  std::int16_t toolFrame = 0;
  std::int16_t numGages = 6;
  std::array<std::int16_t, 8> biasVector{12, -8, 31, -4, 1, 0, 0, 0};
  std::array<std::int16_t, 8> unbiasedVector{120, -85, 310, -42, 17, 3, 0, 0};
  // The last two columns are zero, in step with six gauges. The largest entry, 1.641, goes with
  // the scale of 8192 the download tests expect and is sent as 13443. Raising an entry can change
  // the scale of the whole matrix: with a 3.0 in it the scale is 4096.
  std::array<std::array<double, 8>, 6> matrix{{
      {1.624, -0.182, 0.097, -0.043, 0.211, -0.019, 0, 0},
      {0.151, 1.598, -0.204, 0.088, -0.036, 0.122, 0, 0},
      {-0.087, 0.119, 1.641, 0.175, -0.091, 0.045, 0, 0},
      {0.032, -0.071, 0.054, 1.602, 0.148, -0.113, 0, 0},
      {-0.118, 0.046, -0.062, 0.095, 1.587, 0.137, 0, 0},
      {0.074, -0.129, 0.101, -0.058, 0.083, 1.615, 0, 0},
  }};
  std::int16_t thermistor = 2070;
  std::array<double, 6> axisRange{580, 580, 580, 20, 20, 20};
  std::array<std::int16_t, 6> biasSlope{-3, 5, 0, 12, -7, 2};
  std::int16_t gainSlope = 10;
  std::int16_t defaultResolution = 12;

  void Write(const std::string& fileName) const {
    auto w = CreateCalvexWriter();
    w->PartType(partType);
    w->SerialNumber(serialNumber);
    w->CountsPerForce(countsPerForce);
    w->CountsPerTorque(countsPerTorque);
    w->ForceUnits(forceUnits);
    w->TorqueUnits(torqueUnits);
    w->DistanceUnits(distanceUnits);
    w->MaxForce(maxForce);
    w->MaxTorque(maxTorque);
    w->ToolFrame(toolFrame);
    w->NumGages(numGages);
    for (std::int16_t i = 0; i < 8; ++i) {
      w->BiasVectorString(i, biasVector[i]);
      w->UnbiasedVector(i, unbiasedVector[i]);
    }
    for (std::int16_t r = 0; r < 6; ++r) {
      for (std::int16_t c = 0; c < 8; ++c) w->CalibrationMatrix(r, c, matrix[r][c]);
    }
    w->WriteTempCompInfo(true);
    w->ThermistorValue(thermistor);
    w->GainSlope(gainSlope);
    for (std::int16_t i = 0; i < 6; ++i) {
      w->BiasSlope(i, biasSlope[i]);
      w->AxisRange(i, axisRange[i]);
    }
    w->DefaultResolution(defaultResolution);
    w->Save(fileName);
  }
};

// Calibration files written for one test, in a folder removed afterwards.
class CalFiles {
 public:
  // Files that must exist side by side need different names, as with an altered copy of the file
  // that was downloaded.
  std::string Write(const TestCalFile& values, const std::string& name = "test.dat") {
    std::string file = folder_.File(name);
    values.Write(file);
    return file;
  }

 private:
  calvex::testing::TempFolder folder_;
};

}  // namespace brellix::testing
