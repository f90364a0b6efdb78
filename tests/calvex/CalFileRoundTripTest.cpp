// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "TempFolder.h"
#include "calvex/CalvexWriter.h"

namespace calvex {
namespace {

using testing::TempFolder;

// 14 March 2002 09:05:40.
constexpr double kMarch14At090540 = 37329.0 + 32740.0 / 86400.0;
// The same time without its 40 seconds: 545 minutes are 32700 of the 32740 seconds.
constexpr double kMarch14At0905 = 37329.0 + 545.0 / 1440.0;

// Values with more digits than the file keeps, and texts with the characters it loses.
CalvexWriter DetailedWriter(bool countGain, bool tempComp) {
  CalvexWriter w;
  w.PartType("FT, Delta");
  w.Time(kMarch14At090540);
  w.SerialNumber("FT 12 34");
  w.ForceUnits("k N");
  w.TorqueUnits("k N-m m");
  // This text does not reach the loaded writer, which derives its distance unit from the torque
  // unit and gets mm.
  w.DistanceUnits("ignored");
  w.CountsPerForce(160.04);
  w.CountsPerTorque(-2000.26);
  w.SoftwareVersion(1.234);
  w.MaxForce(660.04);
  w.MaxTorque(60.06);
  w.Distance(1.23456);
  w.ToolFrame(-2);
  w.NumGages(8);
  w.ToolNumber(32767);
  w.Description("Tool with  two spaces");
  w.BigRodLength(0, 12.34567);
  w.BigRodLength(1, -25.0);
  w.BigRodLength(2, 137.12349);
  w.SmallRodLength(0, 5.00001);
  w.SmallRodLength(1, 10.06251);
  w.CalLow(1.23456);
  w.CalMid(-200.5);
  w.CalHigh(300.00004);
  w.CalFZLow(400.0);
  w.CalFZHigh(1000.0);
  w.VerLow(-2.25);
  // Half of the last decimal kept, which comes back rounded up as 0.0001.
  w.VerMid(0.00005);
  w.VerHigh(330.0);
  w.VerFZLow(440.0);
  w.VerFZHigh(55555.55556);
  for (std::int16_t i = 0; i < 8; ++i) {
    // Alternates between the two ends of the 16-bit range, -32768, 32766, -32766, 32764 and so on,
    // so that the widest numbers stand side by side in the line.
    w.UnbiasedVector(i, static_cast<std::int16_t>(i % 2 == 0 ? -32768 + i : 32767 - i));
    w.BiasVectorString(i, static_cast<std::int16_t>(-1000 * i));
  }
  w.CountGain(1.2345678);
  for (std::int16_t r = 0; r < 6; ++r) {
    // Rows 0 to 2 are negative and rows 3 to 5 positive, with more than six decimals: cell (2, 0)
    // is -0.5 * 0.1234567 = -0.06172835.
    for (std::int16_t c = 0; c < 8; ++c) w.CalibrationMatrix(r, c, (r - 2.5) * (c + 0.1234567));
  }
  w.ThermistorValue(-32768);
  w.GainSlope(32767);
  for (std::int16_t i = 0; i < 6; ++i) w.BiasSlope(i, static_cast<std::int16_t>(i * 1111 - 3000));
  w.GainMultiplier(1.555);
  w.HWTempComp(true);
  w.DefaultResolution(16);
  // Mixes very small, large, zero and negative ranges with one third, whose digits do not end and
  // so must be cut.
  const double ranges[] = {660.04, 1e-7, 123456789012.5, 0.0, -60.5, 1.0 / 3.0};
  for (std::int16_t i = 0; i < 6; ++i) w.AxisRange(i, ranges[i]);
  w.WriteADCCountGain(countGain);
  w.WriteTempCompInfo(tempComp);
  return w;
}

// Says which optional blocks the saving writer puts into the file.
struct Options {
  bool countGain;
  bool tempComp;
};

class CalFileRoundTrip : public ::testing::TestWithParam<Options> {
 protected:
  TempFolder folder;
};

TEST_P(CalFileRoundTrip, GivesBackTheValuesWithTheDocumentedLosses) {
  const Options options = GetParam();
  // Save leaves this const writer as it was, so the checks below can compare against the original
  // values.
  const CalvexWriter saved = DetailedWriter(options.countGain, options.tempComp);
  const std::string file = folder.File("round.dat");
  saved.Save(file);
  // A fresh writer holds none of the saved values, so whatever matches below has come through the
  // file.
  CalvexWriter w;
  w.Load(file);

  // Texts: the part type ends at its first comma; blanks inside the serial number and the
  // units are dropped; the distance unit is what follows the torque unit's dash.
  EXPECT_EQ(w.PartType(), "FT");
  EXPECT_EQ(w.SerialNumber(), "FT1234");
  EXPECT_EQ(w.ForceUnits(), "kN");
  EXPECT_EQ(w.TorqueUnits(), "kN-mm");
  EXPECT_EQ(w.DistanceUnits(), "mm");
  EXPECT_EQ(w.Description(), "Tool with  two spaces");
  // The time keeps its minutes and loses its seconds.
  EXPECT_DOUBLE_EQ(w.Time(), kMarch14At0905);
  // Numbers come back with the decimals of their line.
  EXPECT_EQ(w.CountsPerForce(), 160.0);
  // One decimal is kept and the rest is rounded, not cut: -2000.26 becomes -2000.3, as 60.06
  // becomes 60.1 below.
  EXPECT_EQ(w.CountsPerTorque(), -2000.3);
  EXPECT_EQ(w.SoftwareVersion(), 1.23);
  EXPECT_EQ(w.MaxForce(), 660.0);
  EXPECT_EQ(w.MaxTorque(), 60.1);
  EXPECT_EQ(w.Distance(), 1.235);
  EXPECT_EQ(w.ToolFrame(), -2);
  EXPECT_EQ(w.NumGages(), 8);
  EXPECT_EQ(w.ToolNumber(), 32767);
  EXPECT_EQ(w.BigRodLength(0), 12.3457);
  EXPECT_EQ(w.BigRodLength(1), -25.0);
  EXPECT_EQ(w.BigRodLength(2), 137.1235);
  EXPECT_EQ(w.SmallRodLength(0), 5.0);
  EXPECT_EQ(w.SmallRodLength(1), 10.0625);
  EXPECT_EQ(w.CalLow(), 1.2346);
  EXPECT_EQ(w.CalMid(), -200.5);
  EXPECT_EQ(w.CalHigh(), 300.0);
  EXPECT_EQ(w.VerMid(), 0.0001);
  EXPECT_EQ(w.VerFZHigh(), 55555.5556);
  for (std::int16_t i = 0; i < 8; ++i) {
    EXPECT_EQ(w.UnbiasedVector(i), saved.UnbiasedVector(i)) << i;
    EXPECT_EQ(w.BiasVectorString(i), saved.BiasVectorString(i)) << i;
  }
  for (std::int16_t r = 0; r < 6; ++r) {
    for (std::int16_t c = 0; c < 8; ++c) {
      // Six decimals are kept, so a cell may be off by half a unit of the sixth, 0.5e-6; the
      // little extra allows for binary rounding.
      EXPECT_NEAR(w.CalibrationMatrix(r, c), saved.CalibrationMatrix(r, c), 0.51e-6) << r << c;
    }
  }
  EXPECT_EQ(w.GainMultiplier(), 1.55);  // 1.555 lies just below the half
  // Expected for all four combinations, so this setting does not belong to the optional
  // temperature block.
  EXPECT_TRUE(w.HWTempComp());
  EXPECT_EQ(w.DefaultResolution(), 16);
  // Axis ranges keep fifteen significant digits.
  const double ranges[] = {660.04, 1e-7, 123456789012.5, 0.0, -60.5, 0.333333333333333};
  for (std::int16_t i = 0; i < 6; ++i) EXPECT_EQ(w.AxisRange(i), ranges[i]) << i;

  // The optional blocks come back only when they were written.
  EXPECT_EQ(w.CountGain(), options.countGain ? 1.234568 : 0.0);
  EXPECT_EQ(w.ThermistorValue(), options.tempComp ? -32768 : 0);
  EXPECT_EQ(w.GainSlope(), options.tempComp ? 32767 : 0);
  for (std::int16_t i = 0; i < 6; ++i) {
    EXPECT_EQ(w.BiasSlope(i), options.tempComp ? saved.BiasSlope(i) : 0) << i;
  }
  // The write flags are the loading object's own.
  EXPECT_FALSE(w.WriteADCCountGain());
  EXPECT_FALSE(w.WriteTempCompInfo());
}

INSTANTIATE_TEST_SUITE_P(OptionalBlocks, CalFileRoundTrip,
                         ::testing::Values(Options{false, false}, Options{true, false},
                                           Options{false, true}, Options{true, true}),
                         [](const auto& info) {
                           // Joins one word for each flag into a distinct test name, such as
                           // CountGainNoTempComp.
                           return std::string(info.param.countGain ? "CountGain" : "NoCountGain") +
                                  (info.param.tempComp ? "TempComp" : "NoTempComp");
                         });

TEST(CalFileRoundTripAgain, ASavedLoadedFileSavesToTheSameText) {
  TempFolder folder;
  CalvexWriter w = DetailedWriter(true, true);
  w.Save(folder.File("first.dat"));
  CalvexWriter loaded;
  // Loading does not set the write flags, so they are switched on by hand. Otherwise the next save
  // would leave out both blocks and the comparison would not cover them.
  loaded.WriteADCCountGain(true);
  loaded.WriteTempCompInfo(true);
  loaded.Load(folder.File("first.dat"));
  loaded.Save(folder.File("second.dat"));
  CalvexWriter again;
  again.WriteADCCountGain(true);
  again.WriteTempCompInfo(true);
  again.Load(folder.File("second.dat"));
  again.Save(folder.File("third.dat"));
  // The first save loses what it loses; from then on the file is stable.
  EXPECT_EQ(testing::ReadText(folder.File("second.dat")),
            testing::ReadText(folder.File("third.dat")));
}

}  // namespace
}  // namespace calvex
