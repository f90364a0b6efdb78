// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The integer matrix and the checks that refuse a file before anything is sent.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ControllerFixture.h"
#include "automation/Error.h"
#include "brellix/ErrorNumbers.h"
#include "calibration/CalFileSnapshot.h"

namespace brellix::testing {
namespace {

using calibration::CalFileSnapshot;

// A snapshot whose matrix holds `entry` at (0,0) and 0.1 elsewhere in the first row, its
// largest entry kept as the snapshot keeps it.
CalFileSnapshot WithEntry(double entry) {
  CalFileSnapshot s;
  s.matrix[0][0] = entry;
  s.matrix[0][1] = 0.1;
  // The largest entry is set by hand because the matrix is filled directly here. An entry smaller
  // than 0.1, such as 0.0, leaves 0.1 as the largest.
  s.maxAbsEntry = std::max(std::fabs(entry), 0.1);
  return s;
}

// The limit includes 16384 itself: 2.0 x 8192 is exactly 16384 and keeps that scale, while 1.5 x
// 16384 = 24576 is too much and drops to 8192, giving 12288. The scale stays between 1 and 16384,
// so 0.5000001 only reaches 8192, and 20000 goes through at scale 1 although it is above 16384.
TEST(IntegerMatrix, TheScaleIsTheLargestPowerOfTwoThatKeepsEntriesWithin16384) {
  const struct {
    double largest;
    std::int16_t scale;
    std::int16_t scaled;  // the largest entry after scaling
  } cases[] = {
      {1.0, 16384, 16384},  {0.75, 16384, 12288},     {1.5, 8192, 12288}, {3.0, 4096, 12288},
      {2.0, 8192, 16384},  // exactly a power of two
      {-2.0, 8192, -16384}, {0.5000001, 16384, 8192}, {16384, 1, 16384},  {20000, 1, 20000},
  };
  for (const auto& c : cases) {
    CalFileSnapshot s = WithEntry(c.largest);
    calibration::ComputeIntegerMatrix(s);
    EXPECT_EQ(s.matrixScale, c.scale) << c.largest;
    // The sign survives the scaling: -2.0 picks its scale by magnitude and becomes -16384.
    EXPECT_EQ(s.intMatrix[0][0], c.scaled) << c.largest;
  }
}

TEST(IntegerMatrix, EntriesRoundHalvesToEven) {
  CalFileSnapshot s = WithEntry(2.0);  // scale 8192
  s.matrix[1][0] = 0.00006;            // 0.49152: 0
  // Dividing by a power of two is exact in binary, so scaling by 8192 gives back a true tie.
  // Another divisor could land just beside the half and test nothing.
  s.matrix[1][1] = 2.5 / 8192;         // exactly 2.5: 2
  s.matrix[1][2] = 3.5 / 8192;         // exactly 3.5: 4
  s.matrix[1][3] = -2.5 / 8192;        // -2
  // The last row and column, to show that the conversion reaches the far corner of the matrix.
  s.matrix[5][7] = -1.0;
  calibration::ComputeIntegerMatrix(s);
  EXPECT_EQ(s.intMatrix[1][0], 0);
  EXPECT_EQ(s.intMatrix[1][1], 2);
  EXPECT_EQ(s.intMatrix[1][2], 4);
  EXPECT_EQ(s.intMatrix[1][3], -2);
  EXPECT_EQ(s.intMatrix[5][7], -8192);
}

// A largest entry of 0.5 would need a scale of 32768 to reach 16384, one more than a signed 16-bit
// number holds, so 0.5 and below are refused. At the other end 40000 is too big even at scale 1,
// and the message names the entry.
TEST(IntegerMatrix, AMatrixTheControllerCannotScaleIsRefused) {
  const struct {
    double entry;
    std::string description;
  } cases[] = {
      {0.0, "the largest entry of the calibration matrix is 0.1"},
      {0.5, "the largest entry of the calibration matrix is 0.5"},
      {0.4, "the largest entry of the calibration matrix is 0.4"},
      {std::numeric_limits<double>::quiet_NaN(),
       "the largest entry of the calibration matrix is nan"},
      {std::numeric_limits<double>::infinity(),
       "the largest entry of the calibration matrix is inf"},
      {40000, "the calibration matrix entry (0,0) is 40000, which does not fit 16 bits"},
  };
  for (const auto& c : cases) {
    CalFileSnapshot s = WithEntry(c.entry);
    // Set outright, so that the case does not depend on how std::max orders a comparison with NaN.
    if (std::isnan(c.entry)) s.maxAbsEntry = c.entry;
    auto e = ErrorOf([&] { calibration::ComputeIntegerMatrix(s); });
    EXPECT_EQ(e.Number(), errc::kCalFileNotAccepted) << c.entry;
    // Only the beginning is compared, as the description goes on to explain the limit; the matrix
    // of zeros below checks one in full.
    EXPECT_TRUE(e.Description().starts_with("Calibration file not accepted: " + c.description))
        << e.Description();
    // This holds for 40000 too, which fails on an entry and not on the scale, so a refused
    // snapshot must not be left with a scale set.
    EXPECT_EQ(s.matrixScale, 0) << "no scale is kept";
  }
  // A matrix of zeros has no scale at all.
  CalFileSnapshot zeros;
  auto e = ErrorOf([&] { calibration::ComputeIntegerMatrix(zeros); });
  EXPECT_EQ(e.Description(),
            "Calibration file not accepted: the largest entry of the calibration matrix is 0; the "
            "controller's matrix scale needs a largest entry above 0.5");
}

// With 16-bit support the bias goes out as 32768 - 16 x the unbiased value. 16 x 2047 = 32752 is
// accepted and 16 x 2048 = 32768 is not, and the limit is the same for negative values. Without
// that support the unbiased vector is not checked, so 30000 passes.
TEST(IntegerMatrix, WhatElseTheControllerCannotTakeIsRefused) {
  struct Case {
    std::string name;
    std::function<void(CalFileSnapshot&)> change;
    bool supports16;
    std::string description;  // empty: accepted
  };
  // A carriage return ends a line to the controller, so the serial "FT1\rRS" would arrive as two
  // lines, the second being the RS command the download itself sends. The range of axis 4 is a
  // torque: 1e9 x 1000 counts is 1e12, far beyond 32 bits.
  const Case cases[] = {
      {"unbiased 2047", [](CalFileSnapshot& s) { s.unbiasedVector[3] = 2047; }, true, ""},
      {"unbiased -2047", [](CalFileSnapshot& s) { s.unbiasedVector[3] = -2047; }, true, ""},
      {"unbiased 2048", [](CalFileSnapshot& s) { s.unbiasedVector[3] = 2048; }, true,
       "the unbiased value 2048 of gauge 3 does not fit: 16 x 2048 is beyond 16 bits"},
      {"unbiased -2048", [](CalFileSnapshot& s) { s.unbiasedVector[7] = -2048; }, true,
       "the unbiased value -2048 of gauge 7 does not fit: 16 x -2048 is beyond 16 bits"},
      {"older controllers take the bias vector",
       [](CalFileSnapshot& s) { s.unbiasedVector[0] = 30000; }, false, ""},
      {"counts",
       [](CalFileSnapshot& s) { s.countsPerForce = std::numeric_limits<double>::infinity(); },
       false, "the counts per force is inf, not a number the controller takes"},
      {"range", [](CalFileSnapshot& s) { s.axisRange[4] = 1e9; }, false,
       "the range of axis 4, 1000000000, gives more counts than 32 bits hold"},
      {"serial", [](CalFileSnapshot& s) { s.serialNumber = "FT1\rRS"; }, false,
       "the serial number holds a control character"},
      {"part type", [](CalFileSnapshot& s) { s.partType = "FT\n"; }, false,
       "the part type holds a control character"},
  };
  for (const auto& c : cases) {
    CalFileSnapshot s;
    // Values that are accepted as they stand, so that a refusal comes from the one field the case
    // changes.
    s.countsPerForce = 40;
    s.countsPerTorque = 1000;
    s.axisRange = {580, 580, 580, 20, 20, 20};
    c.change(s);
    if (c.description.empty()) {
      EXPECT_NO_THROW(calibration::CheckControllerCanTake(s, c.supports16)) << c.name;
      continue;
    }
    auto e = ErrorOf([&] { calibration::CheckControllerCanTake(s, c.supports16); });
    EXPECT_EQ(e.Number(), errc::kCalFileNotAccepted) << c.name;
    EXPECT_EQ(e.Description(), "Calibration file not accepted: " + c.description) << c.name;
  }
}

TEST(IntegerMatrix, TheDownloadFrameIsTheGivenOneOrTheFilesAndOneTheControllerKeeps) {
  CalFileSnapshot s;
  s.toolFrame = 3;
  // Only -1 asks for the file's frame; 0 is a frame of its own and must not be read as "none
  // given".
  EXPECT_EQ(calibration::DownloadFrame(-1, s), 3);
  EXPECT_EQ(calibration::DownloadFrame(0, s), 0);
  EXPECT_EQ(calibration::DownloadFrame(9, s), 9);
  // The controller keeps frames 0 to 9, and refuses "TF 16" halfway through the download.
  for (std::int16_t frame : {10, 16, 256, -2}) {
    auto e = ErrorOf([&] { calibration::DownloadFrame(frame, s); });
    EXPECT_EQ(e.Number(), automation::runtime::kInvalidArgument) << frame;
    EXPECT_EQ(e.Description(), "Tool frame " + std::to_string(frame) +
                                   " cannot take a download: the controller keeps frames 0 to 9, "
                                   "or -1 for the calibration file's own");
  }
  // The frame taken from the file passes the same range check as a given one, so -1 in both places
  // does not slip through as a frame.
  s.toolFrame = -1;  // a file that names no frame the controller has
  EXPECT_EQ(ErrorOf([&] { calibration::DownloadFrame(-1, s); }).Number(),
            automation::runtime::kInvalidArgument);
}

}  // namespace
}  // namespace brellix::testing
