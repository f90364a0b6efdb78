// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "calvex/CalvexWriter.h"

namespace calvex {
namespace {

using testing::ReadText;
using testing::SplitCrLf;
using testing::TempFolder;

// 14 March 2002 09:05:40.
constexpr double kMarch14At090540 = 37329.0 + 32740.0 / 86400.0;

// The byte 0x06 opens the bias vector line and then stands alone on the line after it.
const std::string kAck(1, '\x06');
// Eight cells of ten characters: each value is right-aligned in nine and followed by a space, so
// two spaces show between zeros. This is a matrix row that was never set.
const std::string kZeroRow = [] {
  std::string row;
  for (int i = 0; i < 8; ++i) row += " 0.000000 ";
  return row;
}();

// Fills in the properties but leaves both write flags as constructed, which is off; a test that
// wants an optional block turns its flag on. Several values carry more digits than their line
// keeps, so the expected text also checks rounding: 2000.26 is written as 2000.3.
CalvexWriter TypicalWriter() {
  CalvexWriter w;
  w.PartType("FT-Delta");
  // The fraction 32740 / 86400 is 9 * 3600 + 5 * 60 + 40 seconds. The file shows it as 9:5,
  // without zero padding and without the 40 seconds.
  w.Time(kMarch14At090540);
  w.SerialNumber("FT1234");
  w.ForceUnits("N");
  w.TorqueUnits("N-m");
  w.DistanceUnits("m");
  w.CountsPerForce(160.0);
  w.CountsPerTorque(2000.26);
  w.SoftwareVersion(1.2);
  w.MaxForce(660.0);
  w.MaxTorque(60.0);
  w.Distance(0.0);
  w.ToolFrame(2);
  // The gage count does not shorten the vectors or the matrix rows: with 6 here, eight values are
  // still expected in each.
  w.NumGages(6);
  w.ToolNumber(3);
  w.Description("Standard tool");
  w.BigRodLength(0, 12.5);
  w.BigRodLength(1, 25.0);
  w.BigRodLength(2, 137.125);
  w.SmallRodLength(0, 5.0);
  w.SmallRodLength(1, 10.0625);
  w.CalLow(1.5);
  w.CalMid(200.5);
  w.CalHigh(300.0);
  w.CalFZLow(400.0);
  w.CalFZHigh(1000.0);
  w.VerLow(-2.25);
  w.VerMid(0.0);
  w.VerHigh(330.0);
  w.VerFZLow(440.0);
  w.VerFZHigh(550.0);
  const std::int16_t unbiased[] = {100, -200, 3000, -4000, 5, 0, 0, 0};
  const std::int16_t bias[] = {10, -20, 30, -40, 50, -60, 70, -80};
  for (std::int16_t i = 0; i < 8; ++i) {
    w.UnbiasedVector(i, unbiased[i]);
    w.BiasVectorString(i, bias[i]);
  }
  w.CountGain(1.234567);
  // The fifth value rounds to zero at six decimals and must appear as 0.000000 without a minus
  // sign. 100.0 and 12345.678901 are wider than the nine-character column and push the rest of the
  // row to the right instead of being cut.
  const double row0[] = {1.5, -2.25, 0.125, 100.0, -0.0000004, 12345.678901, 0.0, 0.0};
  for (std::int16_t c = 0; c < 8; ++c) w.CalibrationMatrix(0, c, row0[c]);
  // The last row and last column, so swapped indexes or a loop that stops short would show up in
  // the text.
  w.CalibrationMatrix(5, 7, -0.5);
  w.ThermistorValue(25);
  w.GainSlope(-3);
  const std::int16_t slopes[] = {10, -20, 30, -40, 50, -600};
  for (std::int16_t i = 0; i < 6; ++i) w.BiasSlope(i, slopes[i]);
  w.GainMultiplier(1.5);
  w.HWTempComp(true);
  w.DefaultResolution(16);
  // Axis ranges are written without padding or trailing zeros: 660.0 becomes 660 and 60.5 stays
  // 60.5.
  const double ranges[] = {660.0, 660.0, 1000.0, 60.0, 60.5, 80.0};
  for (std::int16_t i = 0; i < 6; ++i) w.AxisRange(i, ranges[i]);
  return w;
}

class CalFileSave : public ::testing::Test {
 protected:
  // Saves over the same saved.dat on each call and leaves it in the folder, so a test can call
  // this repeatedly or load the file afterwards. The blank line that ends the file counts as a
  // last, empty element.
  std::vector<std::string> SavedLines(const CalvexWriter& writer) {
    const std::string file = folder.File("saved.dat");
    writer.Save(file);
    return SplitCrLf(ReadText(file));
  }

  // GoogleTest builds a new fixture for each test, so the folder listings compared below hold
  // nothing from another test.
  TempFolder folder;
};

// With both optional blocks on, the file has 46 lines: 22 of heading, 2 for the count gain, 9 for
// the matrix, 4 for temperature compensation and 9 to close. The tests below use the same sums to
// find their line indexes.
TEST_F(CalFileSave, WritesEveryLineOfTheFormat) {
  CalvexWriter w = TypicalWriter();
  w.WriteADCCountGain(true);
  w.WriteTempCompInfo(true);
  const std::vector<std::string> expected = {
      "FT-Delta, Time:9:5, 3/14/2002, Serial #:FT1234",
      "Counts per N = 160.0  Counts per N-m = 2000.3 Software Ver.= 1.20",
      "MaxForce(N) =   660.0 MaxTorque(N-m) =    60.0 Distance = 0.000 m",
      "Tool Frame = 2  # of gages = 6",
      "",
      "Tool #  3 : Standard tool",
      "                      Length 1     Length 2     Length 3",
      "           Big Rod : 12.5000      25.0000      137.1250",
      "         Small Rod :  5.0000      10.0625",
      "",
      "",
      "",
      "Calibration and verification loads in N",
      "CalLow=  1.5000, CalMid=200.5000, CalHigh=300.0000, CalFZLow=400.0000, "
      "CalFZHigh=1000.0000",
      "VerLow= -2.2500, VerMid=  0.0000, VerHigh=330.0000, VerFZLow=440.0000, "
      "VerFZHigh=550.0000",
      "",
      "UnbiasedVector =   100  -200  3000 -4000     5     0     0     0",
      "",
      "BiasVectorString>",
      kAck + "0:10 1:-20 2:30 3:-40 4:50 5:-60 6:70 7:-80 ",
      kAck,
      "",
      "ADC/DAC Countgain =   1.234567",
      "",
      "                      Calibration Matrix",
      "                      ----------- ------",
      "$",
      " 1.500000 -2.250000  0.125000 100.000000  0.000000 12345.678901  0.000000  0.000000 ",
      kZeroRow,
      kZeroRow,
      kZeroRow,
      kZeroRow,
      " 0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000 -0.500000 ",
      "",
      "% Thermistor value at calibration, gain slope and bias slopes: ",
      "  25",
      "  -3     10    -20     30    -40     50   -600 ",
      "",
      "Gain Multiplier = 1.50",
      "",
      "HW Temp Comp = Yes",
      "",
      "Default Resolution 16",
      "",
      "Axis Ranges 0:660 1:660 2:1000 3:60 4:60.5 5:80",
      "",
  };
  const std::vector<std::string> lines = SavedLines(w);
  // Stops the test on a different line count, because the loop indexes both vectors by the
  // expected size.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  }
  EXPECT_EQ(kZeroRow.size(), 80u);
}

TEST_F(CalFileSave, LeavesOutTheOptionalBlocksWhenAskedTo) {
  const CalvexWriter w = TypicalWriter();
  ASSERT_FALSE(w.WriteADCCountGain());
  ASSERT_FALSE(w.WriteTempCompInfo());
  const std::vector<std::string> lines = SavedLines(w);
  // The matrix block is its title, underline, dollar line and six rows; the closing 9 lines start
  // with the blank at index 31. The last matrix row is therefore at 22 + 3 + 5 = 30.
  ASSERT_EQ(lines.size(), 22u + 9 + 9);
  EXPECT_EQ(lines[21], "");
  EXPECT_EQ(lines[22], "                      Calibration Matrix");
  EXPECT_EQ(lines[30],
            " 0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000 "
            "-0.500000 ");
  EXPECT_EQ(lines[31], "");
  EXPECT_EQ(lines[32], "Gain Multiplier = 1.50");
  EXPECT_EQ(lines[33], "");
  EXPECT_EQ(lines[34], "HW Temp Comp = Yes");
}

TEST_F(CalFileSave, EachOptionalBlockStandsInItsOwnPlace) {
  CalvexWriter w = TypicalWriter();
  w.WriteADCCountGain(false);
  w.WriteTempCompInfo(true);
  std::vector<std::string> lines = SavedLines(w);
  // The temperature block brings its own leading blank line, at index 31, so its heading lands on
  // 32.
  ASSERT_EQ(lines.size(), 22u + 9 + 4 + 9);
  EXPECT_EQ(lines[22], "                      Calibration Matrix");
  EXPECT_EQ(lines[32], "% Thermistor value at calibration, gain slope and bias slopes: ");

  // The same object is saved again with the flags swapped, so each Save must follow the current
  // flags. The count gain line and its blank move the matrix title from 22 to 24.
  w.WriteADCCountGain(true);
  w.WriteTempCompInfo(false);
  lines = SavedLines(w);
  ASSERT_EQ(lines.size(), 22u + 2 + 9 + 9);
  EXPECT_EQ(lines[22], "ADC/DAC Countgain =   1.234567");
  EXPECT_EQ(lines[23], "");
  EXPECT_EQ(lines[24], "                      Calibration Matrix");
  EXPECT_EQ(lines[33], "");
  EXPECT_EQ(lines[34], "Gain Multiplier = 1.50");
}

// Empty units leave their gaps in the labels, and a time of 0.0 is midnight on 30 December 1899,
// the zero of automation dates.
TEST_F(CalFileSave, ANewObjectWritesItsCreationValues) {
  const std::vector<std::string> lines = SavedLines(CalvexWriter());
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[0], ", Time:0:0, 12/30/1899, Serial #:");
  EXPECT_EQ(lines[1], "Counts per  =   0.0  Counts per  =   0.0 Software Ver.= 0.00");
  EXPECT_EQ(lines[2], "MaxForce() =     0.0 MaxTorque() =     0.0 Distance = 0.000 ");
  EXPECT_EQ(lines[5], "Tool #  0 : ");
  EXPECT_EQ(lines[16], "UnbiasedVector =     0     0     0     0     0     0     0     0");
  EXPECT_EQ(lines[19], kAck + "0:0 1:0 2:0 3:0 4:0 5:0 6:0 7:0 ");
  EXPECT_EQ(lines[32], "Gain Multiplier = 0.00");
  EXPECT_EQ(lines[34], "HW Temp Comp = No");
  EXPECT_EQ(lines[36], "Default Resolution 0");
  EXPECT_EQ(lines[38], "Axis Ranges 0:0 1:0 2:0 3:0 4:0 5:0");
  EXPECT_EQ(lines[39], "");
}

TEST_F(CalFileSave, KeepsWideUnbiasedValuesApart) {
  // A value as wide as its column still gets the space that separates it from the one before.
  CalvexWriter w;
  // The column is five wide and -32768 needs six characters. Without a separator outside the
  // column, it would run into its neighbour and could not be read back.
  const std::int16_t values[] = {-32768, -12345, 32767, -10000, 99, -9999, 12345, 0};
  for (std::int16_t i = 0; i < 8; ++i) w.UnbiasedVector(i, values[i]);
  const std::vector<std::string> lines = SavedLines(w);
  EXPECT_EQ(lines[16], "UnbiasedVector = -32768 -12345 32767 -10000    99 -9999 12345     0");

  CalvexWriter loaded;
  loaded.Load(folder.File("saved.dat"));
  for (std::int16_t i = 0; i < 8; ++i) EXPECT_EQ(loaded.UnbiasedVector(i), values[i]) << i;
}

TEST_F(CalFileSave, ReplacesALongerFileCompletely) {
  const std::string file = folder.File("saved.dat");
  // Far longer than the new text, so a save that overwrote in place without truncating would leave
  // a tail of x characters.
  testing::WriteText(file, std::string(100000, 'x'));
  CalvexWriter().Save(file);
  const std::string text = ReadText(file);
  EXPECT_EQ(text.find("xxxx"), std::string::npos);
  EXPECT_LT(text.size(), 2000u);
  EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"saved.dat"});
}

TEST_F(CalFileSave, NamesAsLongAsAFolderTakesAreSaved) {
  // The temporary file beside the target keeps as much of the name as fits.
  for (std::size_t length : {200u, 239u, 240u, 250u, 255u}) {
    // A separate folder for each length, so the listing must hold exactly the one saved name.
    TempFolder here;
    const std::string name = std::string(length - 4, 'c') + ".dat";
    TypicalWriter().Save(here.File(name));
    EXPECT_EQ(here.Names(), std::vector<std::string>{name}) << length;
    CalvexWriter loaded;
    loaded.Load(here.File(name));
    EXPECT_EQ(loaded.SerialNumber(), "FT1234") << length;
  }
}

TEST_F(CalFileSave, ASaveRemovesWhatAKilledSaveToTheSameFileLeft) {
  // Hidden temporary files of an earlier Save to saved.dat that nobody holds, from an hour ago:
  // stale. One of another file, one that only looks alike and one just made stay.
  const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  const std::vector<std::string> stale = {".saved.dat.k3v0q8m2ab.tmp", ".saved.dat.0000000000.tmp"};
  // Each of these fails one condition for removal: the first belongs to another target, the second
  // has six characters where ten are expected, and the third has the right form but is too new.
  const std::vector<std::string> kept = {".other.dat.k3v0q8m2ab.tmp", ".saved.dat.backup.tmp",
                                         ".saved.dat.fresh12345.tmp"};
  for (const auto& name : stale) testing::WriteText(folder.File(name), std::string(1000, 'x'));
  for (const auto& name : kept) testing::WriteText(folder.File(name), "x");
  for (const auto& name : stale) std::filesystem::last_write_time(folder.File(name), anHourAgo);
  // These two are made as old as the stale ones, so their names alone must protect them. The third
  // keeps its fresh time, so its age alone must protect it.
  std::filesystem::last_write_time(folder.File(kept[0]), anHourAgo);
  std::filesystem::last_write_time(folder.File(kept[1]), anHourAgo);

  TypicalWriter().Save(folder.File("saved.dat"));
  std::vector<std::string> expected = kept;
  expected.push_back("saved.dat");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.Names(), expected);
}

// Two saves in a row must give the same text, and the time must keep the 40 seconds that the file
// drops: Save rounds what it writes, not what the object holds.
TEST_F(CalFileSave, ChangesNoProperty) {
  CalvexWriter w = TypicalWriter();
  w.Save(folder.File("a.dat"));
  w.Save(folder.File("b.dat"));
  EXPECT_EQ(ReadText(folder.File("a.dat")), ReadText(folder.File("b.dat")));
  EXPECT_EQ(w.Time(), kMarch14At090540);
}

}  // namespace
}  // namespace calvex
