// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "ErrorMatchers.h"
#include "SampleCalFiles.h"
#include "TempFolder.h"
#include "automation/Error.h"
#include "calvex/CalvexWriter.h"

namespace calvex {
namespace {

using namespace calvex::testing;
namespace runtime = automation::runtime;

// 14 March 2002 09:05, as an automation date.
constexpr double kMarch14At0905 = 37329.0 + 545.0 / 1440.0;

// Tests of reading a calibration file: each builds a text, mostly by altering lines of
// CurrentFileLines, writes it to a temporary folder and loads it into the one writer `w`. The
// Expect methods then compare `w` with the sample's header, with its sections, or with what a
// reset leaves.
class CalFileLoad : public ::testing::Test {
 protected:
  // Reuses one file name, so a second call in a test overwrites the first text, while `w` keeps
  // whatever its next Load does not reset.
  void LoadText(const std::string& text) {
    const std::string file = folder.File("cal.dat");
    WriteText(file, text);
    w.Load(file);
  }
  void LoadLines(const std::vector<std::string>& lines) { LoadText(CrLfLines(lines)); }
  ::testing::AssertionResult LoadFailsWith(std::uint32_t number, const std::string& text) {
    // Returns the result instead of asserting, so that callers can stream the name of their case
    // onto it.
    return FailsWith(number, [&] { LoadText(text); });
  }

  // The sample's header without any section. It loads without an error, which makes it the base
  // for tests that add sections of their own.
  static std::vector<std::string> Header() {
    std::vector<std::string> lines = CurrentFileLines();
    lines.resize(kHeaderLines);
    return lines;
  }

  // Leaves out the tool frame and the gauge count, because the test of the older layout expects a
  // different frame with an otherwise equal header.
  void ExpectHeaderOfCurrentFile() const {
    EXPECT_EQ(w.PartType(), "FT-Delta");
    // The time is put together from a day and a fraction, so it is compared with a tolerance of a
    // few units in the last place; the decimals read from the text are compared exactly.
    EXPECT_DOUBLE_EQ(w.Time(), kMarch14At0905);
    EXPECT_EQ(w.SerialNumber(), "FT1234");
    EXPECT_EQ(w.ForceUnits(), "N");
    EXPECT_EQ(w.TorqueUnits(), "N-m");
    EXPECT_EQ(w.DistanceUnits(), "m");
    EXPECT_EQ(w.CountsPerForce(), 160.0);
    EXPECT_EQ(w.CountsPerTorque(), 2000.3);
    EXPECT_EQ(w.SoftwareVersion(), 1.2);
    EXPECT_EQ(w.MaxForce(), 660.0);
    EXPECT_EQ(w.MaxTorque(), 60.0);
    EXPECT_EQ(w.Distance(), 0.0);
    EXPECT_EQ(w.ToolNumber(), 3);
    EXPECT_EQ(w.Description(), "Standard tool");
    EXPECT_EQ(w.BigRodLength(0), 12.5);
    EXPECT_EQ(w.BigRodLength(1), 25.0);
    EXPECT_EQ(w.BigRodLength(2), 137.125);
    EXPECT_EQ(w.SmallRodLength(0), 5.0);
    EXPECT_EQ(w.SmallRodLength(1), 10.0625);
  }

  // The sample gives nearly every value its own number, signs included, so that a field read from
  // its neighbour's place shows up.
  void ExpectSectionsOfCurrentFile() const {
    EXPECT_EQ(w.CalLow(), 1.5);
    EXPECT_EQ(w.CalMid(), 200.5);
    EXPECT_EQ(w.CalHigh(), 300.0);
    EXPECT_EQ(w.CalFZLow(), 400.0);
    EXPECT_EQ(w.CalFZHigh(), 1000.0);
    EXPECT_EQ(w.VerLow(), -2.25);
    EXPECT_EQ(w.VerMid(), 0.0);
    EXPECT_EQ(w.VerHigh(), 330.0);
    EXPECT_EQ(w.VerFZLow(), 440.0);
    EXPECT_EQ(w.VerFZHigh(), 550.0);
    const std::int16_t unbiased[] = {100, -200, 3000, -4000, 5, 0, 0, 7};
    const std::int16_t bias[] = {10, -20, 30, -40, 50, -60, 70, -80};
    for (std::int16_t i = 0; i < 8; ++i) {
      EXPECT_EQ(w.UnbiasedVector(i), unbiased[i]) << i;
      EXPECT_EQ(w.BiasVectorString(i), bias[i]) << i;
    }
    EXPECT_EQ(w.CountGain(), 1.234567);
    const double row0[] = {1.5, -2.25, 0.125, 100.0, 0.0, 12345.678901, 0.0, 0.0};
    const double row1[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
    for (std::int16_t c = 0; c < 8; ++c) {
      EXPECT_EQ(w.CalibrationMatrix(0, c), row0[c]) << c;
      EXPECT_EQ(w.CalibrationMatrix(1, c), row1[c]) << c;
    }
    // The corner entry shows that the last row was read through to its eighth column.
    EXPECT_EQ(w.CalibrationMatrix(5, 7), -0.5);
    EXPECT_EQ(w.CalibrationMatrix(5, 6), 0.0);
    EXPECT_EQ(w.ThermistorValue(), 25);
    EXPECT_EQ(w.GainSlope(), -3);
    const std::int16_t slopes[] = {10, -20, 30, -40, 50, -600};
    for (std::int16_t i = 0; i < 6; ++i) EXPECT_EQ(w.BiasSlope(i), slopes[i]) << i;
    EXPECT_EQ(w.GainMultiplier(), 1.5);
    EXPECT_TRUE(w.HWTempComp());
    EXPECT_EQ(w.DefaultResolution(), 16);
    // The third, fifth and sixth ranges differ from the header's 660 and 60, so a reader that
    // skipped this section and kept the header's maxima would fail here.
    const double ranges[] = {660.0, 660.0, 1000.0, 60.0, 60.5, 80.0};
    for (std::int16_t i = 0; i < 6; ++i) EXPECT_EQ(w.AxisRange(i), ranges[i]) << i;
  }

  // What the reset leaves in every section value, with the header's axis ranges.
  void ExpectSectionsReset() const {
    for (double value :
         {w.CalLow(), w.CalMid(), w.CalHigh(), w.CalFZLow(), w.CalFZHigh(), w.VerLow(), w.VerMid(),
          w.VerHigh(), w.VerFZLow(), w.VerFZHigh(), w.CountGain(), w.GainMultiplier()}) {
      EXPECT_EQ(value, 0.0);
    }
    for (std::int16_t i = 0; i < 8; ++i) {
      EXPECT_EQ(w.UnbiasedVector(i), 0);
      EXPECT_EQ(w.BiasVectorString(i), 0);
    }
    for (std::int16_t i = 0; i < 6; ++i) EXPECT_EQ(w.BiasSlope(i), 0);
    EXPECT_EQ(w.ThermistorValue(), 0);
    EXPECT_EQ(w.GainSlope(), 0);
    EXPECT_FALSE(w.HWTempComp());
    // Unlike the other section values the resolution does not reset to 0.
    EXPECT_EQ(w.DefaultResolution(), 12);
    for (std::int16_t i = 0; i < 6; ++i) {
      // The first three axes are forces and the last three torques, and without a ranges section
      // they take the header's maxima.
      EXPECT_EQ(w.AxisRange(i), i < 3 ? w.MaxForce() : w.MaxTorque()) << i;
    }
    for (std::int16_t r = 0; r < 6; ++r) {
      // Stops at column 5 on purpose: a load leaves columns 6 and 7 as they were, which two tests
      // below check.
      for (std::int16_t c = 0; c < 6; ++c) EXPECT_EQ(w.CalibrationMatrix(r, c), 0.0);
    }
  }

  TempFolder folder;
  // Lives for a whole test, across as many loads as the test makes. That is what lets the tests
  // see which values a load resets and which it keeps.
  CalvexWriter w;
};

TEST_F(CalFileLoad, ReadsTheCurrentFormat) {
  LoadLines(CurrentFileLines());
  ExpectHeaderOfCurrentFile();
  EXPECT_EQ(w.ToolFrame(), 2);
  EXPECT_EQ(w.NumGages(), 6);
  ExpectSectionsOfCurrentFile();
}

TEST_F(CalFileLoad, AnOlderFileWithoutToolFrameLineGetsFrame0AndSixGauges) {
  std::vector<std::string> lines = CurrentFileLines();
  // Emptied rather than removed, so the lines after it keep their places.
  lines[kToolFrameLine] = "";
  LoadLines(lines);
  EXPECT_EQ(w.ToolFrame(), 0);
  EXPECT_EQ(w.NumGages(), 6);
  ExpectHeaderOfCurrentFile();
  ExpectSectionsOfCurrentFile();
}

// `values` needs eight entries even for a shorter line, since the test indexes 0 to 7; entries
// that the line lacks are 0.
struct BiasLineCase {
  const char* name;
  std::string line;
  std::vector<std::int16_t> values;
};

class BiasVectorLine : public CalFileLoad, public ::testing::WithParamInterface<BiasLineCase> {};

// The checks after the vector come from later sections: they show that the reader stops at the
// right place after a short or unreadable line and still finds the next keyword.
TEST_P(BiasVectorLine, ReadsWhatTheLineHoldsAndTheRestOfTheFile) {
  std::vector<std::string> lines = CurrentFileLines();
  lines[kBiasValuesLine] = GetParam().line;
  LoadLines(lines);
  for (std::int16_t i = 0; i < 8; ++i) EXPECT_EQ(w.BiasVectorString(i), GetParam().values[i]) << i;
  EXPECT_EQ(w.CountGain(), 1.234567);
  EXPECT_EQ(w.CalibrationMatrix(0, 0), 1.5);
  EXPECT_EQ(w.DefaultResolution(), 16);
}

// A line with six values fills the last two with 0, and one without a usable "0:" near its start
// gives eight zeros instead of an error. In the last two cases a single space decides: counting
// the line feed, the 0 is the fifth character in one and the fourth in the other, and only the
// fourth is still accepted.
INSTANTIATE_TEST_SUITE_P(
    Lines, BiasVectorLine,
    ::testing::Values(
        BiasLineCase{
            "EightValues", kAck + "0:1 1:2 2:3 3:4 4:5 5:6 6:7 7:8 ", {1, 2, 3, 4, 5, 6, 7, 8}},
        BiasLineCase{
            "SixValuesOfAnOlderFile", kAck + "0:1 1:2 2:3 3:4 4:5 5:6 ", {1, 2, 3, 4, 5, 6, 0, 0}},
        BiasLineCase{"SixValuesWithoutTrailingSpace",
                     kAck + "0:1 1:2 2:3 3:4 4:5 5:6",
                     {1, 2, 3, 4, 5, 6, 0, 0}},
        BiasLineCase{"NoZeroBeforeTheColon", kAck + "1:5 2:6 3:7", {0, 0, 0, 0, 0, 0, 0, 0}},
        // The line feed before the line is the first of the characters read.
        BiasLineCase{
            "ZeroAtTheLimitIsNotKept", "   0:5 1:6 2:7 3:8 4:9 5:1 ", {0, 0, 0, 0, 0, 0, 0, 0}},
        BiasLineCase{
            "ZeroWithinTheLimit", "  0:5 1:6 2:7 3:8 4:9 5:1 6:2 7:3 ", {5, 6, 7, 8, 9, 1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalFileLoad, AFileThatEndsAfterTheHeaderKeepsTheResetValues) {
  // Columns 7 and 5 of the same row mark the border of the reset: the first value has to survive
  // the load and the second has to become 0.
  w.CalibrationMatrix(2, 7, 5.5);
  w.CalibrationMatrix(2, 5, 3.0);
  w.CalLow(9.0);
  w.DefaultResolution(3);
  // These two flags are settings of the writer and not contents of the file, so loading must leave
  // them set.
  w.WriteADCCountGain(true);
  w.WriteTempCompInfo(true);
  LoadLines(Header());
  ExpectHeaderOfCurrentFile();
  ExpectSectionsReset();
  EXPECT_EQ(w.CalibrationMatrix(2, 7), 5.5);
  EXPECT_EQ(w.CalibrationMatrix(2, 5), 0.0);
  EXPECT_TRUE(w.WriteADCCountGain());
  EXPECT_TRUE(w.WriteTempCompInfo());
}

// Sections are found by their keywords, so only the header has a fixed place. Within a section the
// lines keep their order, which is why the longer ones are moved as blocks.
TEST_F(CalFileLoad, ReadsSectionsInAnyOrder) {
  const std::vector<std::string> all = CurrentFileLines();
  std::vector<std::string> lines = Header();
  // Axis ranges, resolution, settings, temperature block, matrix, count gain, vectors, loads.
  for (std::size_t i : {kAxisRangesLine, std::size_t{42}, std::size_t{40}, std::size_t{38}}) {
    // Single-line sections, taken from last to first; the numbers are indexes into
    // CurrentFileLines and must follow any change to the sample.
    lines.push_back(all[i]);
  }
  for (std::size_t i = 34; i <= 36; ++i) lines.push_back(all[i]);
  for (std::size_t i = kMatrixTitleLine; i <= 32; ++i) lines.push_back(all[i]);
  lines.push_back(all[kCountGainLine]);
  for (std::size_t i = kUnbiasedLine; i <= 20; ++i) lines.push_back(all[i]);
  for (std::size_t i = 12; i <= 14; ++i) lines.push_back(all[i]);
  LoadLines(lines);
  ExpectHeaderOfCurrentFile();
  ExpectSectionsOfCurrentFile();
}

// The sample already holds 16 and 1.5 for these two, so the appended 12 and 2.25 show that a later
// section overwrites an earlier one.
TEST_F(CalFileLoad, TheLastOccurrenceOfASectionWins) {
  std::vector<std::string> lines = CurrentFileLines();
  lines.push_back("Default Resolution 12");
  lines.push_back("Gain Multiplier = 2.25");
  lines.push_back("");
  LoadLines(lines);
  EXPECT_EQ(w.DefaultResolution(), 12);
  EXPECT_EQ(w.GainMultiplier(), 2.25);
}

TEST_F(CalFileLoad, KeywordsIgnoreCaseAndLineBreaks) {
  std::vector<std::string> lines = Header();
  // The first keyword is split over two lines and the second mixes its case; the stray words
  // before them have to be passed over.
  lines.insert(lines.end(), {"some words first", "CALIBRATION", "matrix", "$", "1 2 3 4 5 6 7 8",
                             "", "axis RANGES 0:1 1:2 2:3 3:4 4:5 5:6", ""});
  LoadLines(lines);
  for (std::int16_t c = 0; c < 8; ++c) EXPECT_EQ(w.CalibrationMatrix(0, c), c + 1.0);
  // Rows after the first read whatever follows, here the axis ranges' words, leniently.
  EXPECT_EQ(w.CalibrationMatrix(1, 0), 0.0);
  EXPECT_EQ(w.DefaultResolution(), 12);
}

// One word that contains two keywords. "Thermistor" comes first in the text, yet the vector is
// what gets read, and the thermistor value keeps its reset 0.
TEST_F(CalFileLoad, TheLowestSectionNumberWinsWithinTheWordsRead) {
  std::vector<std::string> lines = Header();
  lines.insert(lines.end(), {"ThermistorUnbiasedVector = 1 2 3 4 5 6 7 8", ""});
  LoadLines(lines);
  for (std::int16_t i = 0; i < 8; ++i) EXPECT_EQ(w.UnbiasedVector(i), i + 1);
  EXPECT_EQ(w.ThermistorValue(), 0);
}

struct ToolLineCase {
  const char* name;
  std::string line;
  std::int16_t toolNumber;
  std::string description;
};

class ToolLine : public CalFileLoad, public ::testing::WithParamInterface<ToolLineCase> {};

// Only one space goes: "3:  word" keeps the second as part of the description. The rod length
// comes from further down the header and shows that the lines after this one are still read in
// step.
TEST_P(ToolLine, TheOneSpaceAfterTheColonIsDropped) {
  std::vector<std::string> lines = Header();
  lines[kToolLine] = GetParam().line;
  LoadLines(lines);
  EXPECT_EQ(w.ToolNumber(), GetParam().toolNumber);
  EXPECT_EQ(w.Description(), GetParam().description);
  EXPECT_EQ(w.BigRodLength(2), 137.125);
}

// The spaces around the number do not matter, a negative number is accepted, and nothing after the
// colon gives an empty description.
INSTANTIATE_TEST_SUITE_P(
    Lines, ToolLine,
    ::testing::Values(ToolLineCase{"NoSpace", "Tool #  3:word", 3, "word"},
                      ToolLineCase{"OneSpace", "Tool #  3: word", 3, "word"},
                      ToolLineCase{"TwoSpaces", "Tool #  3:  word", 3, " word"},
                      ToolLineCase{"Layout", "Tool #  12 : two words", 12, "two words"},
                      ToolLineCase{"NegativeAndEmpty", "Tool #  -4 : ", -4, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct FlagCase {
  std::string text;
  bool value;
};

// The whole word is needed: "Y" reads as false, without an error.
TEST_F(CalFileLoad, HardwareTemperatureCompensationIsYesInAnyCase) {
  const FlagCase cases[] = {{"Yes", true}, {"yes", true}, {"YES", true},
                            {"No", false}, {"no", false}, {"Y", false}};
  for (const FlagCase& c : cases) {
    std::vector<std::string> lines = CurrentFileLines();
    lines[kHwTempCompLine] = "HW Temp Comp = " + c.text;
    LoadLines(lines);
    EXPECT_EQ(w.HWTempComp(), c.value) << c.text;
  }
}

// The distance unit is what follows the first dash, so "N-m-x" gives "m-x" and a lone "-" gives
// nothing. Without a dash the whole torque unit is used.
TEST_F(CalFileLoad, DistanceUnitsFollowTheDashOfTheTorqueUnits) {
  const struct {
    std::string torqueUnits;
    std::string distanceUnits;
  } cases[] = {{"lbf-in", "in"}, {"Nm", "Nm"}, {"N-m-x", "m-x"}, {"-", ""}};
  for (const auto& c : cases) {
    std::vector<std::string> lines = Header();
    // The unit sits between two fixed words of this line, so the count checked below also shows
    // that an unusual unit does not upset the number after it.
    lines[1] = "Counts per N = 1.0  Counts per " + c.torqueUnits + " = 2.0 Software Ver.= 1.00";
    LoadLines(lines);
    EXPECT_EQ(w.TorqueUnits(), c.torqueUnits);
    EXPECT_EQ(w.DistanceUnits(), c.distanceUnits) << c.torqueUnits;
    EXPECT_EQ(w.CountsPerTorque(), 2.0);
  }
}

TEST_F(CalFileLoad, ReadsTwoDigitYears) {
  std::vector<std::string> lines = Header();
  lines[0] = "FT, Time:23:59, 12/31/99, Serial #:1";
  LoadLines(lines);
  // 31 December 1999 is day 36525, and 23:59 is minute 1439 of 1440.
  EXPECT_DOUBLE_EQ(w.Time(), 36525.0 + 1439.0 / 1440.0);
}

TEST_F(CalFileLoad, FailsWithTheErrorOfTheStepThatFailed) {
  // Swaps a single line of an otherwise good file, so the error can only come from that line.
  const auto with = [](std::size_t index, const std::string& line) {
    std::vector<std::string> lines = CurrentFileLines();
    lines[index] = line;
    return CrLfLines(lines);
  };
  // Two kinds of error are told apart: text that is no number or no date is a type mismatch, while
  // a number too large for its field is an overflow. The integer fields hold 16 bits, so 32768 is
  // the first thermistor value that overflows.
  const struct {
    const char* name;
    std::uint32_t number;
    std::string text;
  } cases[] = {
      {"MonthOutOfRange", runtime::kTypeMismatch, with(0, "FT, Time:9:5, 13/14/2002, Serial #:1")},
      {"HourOutOfRange", runtime::kTypeMismatch, with(0, "FT, Time:24:5, 3/14/2002, Serial #:1")},
      {"NoSuchDay", runtime::kTypeMismatch, with(0, "FT, Time:9:5, 2/30/2002, Serial #:1")},
      {"DatePartTooLarge", runtime::kOverflow, with(0, "FT, Time:9:5, 3/14/99999, Serial #:1")},
      {"DatePartNotANumber", runtime::kTypeMismatch, with(0, "FT, Time:9:5, 3/1.2.3/2002, S:1")},
      {"ToolNumberTooLarge", runtime::kOverflow, with(kToolLine, "Tool #  99999 : x")},
      {"WordInUnbiasedVector", runtime::kTypeMismatch,
       with(kUnbiasedLine, "UnbiasedVector =   100  abc  3000 -4000     5     0     0     7")},
      {"UnbiasedValueTooLarge", runtime::kOverflow,
       with(kUnbiasedLine, "UnbiasedVector = 40000 0 0 0 0 0 0 0")},
      {"WordInBiasVector", runtime::kTypeMismatch, with(kBiasValuesLine, kAck + "0:x 1:2")},
      {"ThermistorNotANumber", runtime::kTypeMismatch, with(kThermistorLine, "  2x5")},
      {"ThermistorTooLarge", runtime::kOverflow, with(kThermistorLine, "  32768")},
      {"AxisRangeNotANumber", runtime::kTypeMismatch,
       with(kAxisRangesLine, "Axis Ranges 0:660 1:abc 2:1000 3:60 4:60.5 5:80")},
      {"ResolutionMissing", runtime::kTypeMismatch, with(42, "Default Resolution ")},
  };
  for (const auto& c : cases) EXPECT_TRUE(LoadFailsWith(c.number, c.text)) << c.name;
}

// The matrix is read leniently, unlike the vectors, where a word is a type mismatch. The word
// still takes up its place, so 0.2 stays in column 1. MissingValues reports such an entry, as the
// next test shows.
TEST_F(CalFileLoad, AWordAmongTheMatrixValuesReadsAsZero) {
  std::vector<std::string> lines = CurrentFileLines();
  lines[kMatrixFirstRow + 1] = " abc  0.2  0.3  0.4  0.5  0.6  0.7  0.8 ";
  LoadLines(lines);
  EXPECT_EQ(w.CalibrationMatrix(1, 0), 0.0);
  EXPECT_EQ(w.CalibrationMatrix(1, 1), 0.2);
  EXPECT_EQ(w.DefaultResolution(), 16);
}

// A file cut short reads without an error, its missing values as 0: the model says what it
// lacks of what a transfer to the controller needs.
TEST_F(CalFileLoad, AFileCutShortSaysWhatItLacks) {
  const std::vector<std::string> all = CurrentFileLines();
  // Keeps whole lines, each with its line end; a case that needs a cut inside a line adds the
  // fragment itself.
  auto upTo = [&](std::size_t lines) {
    return CrLfLines(std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(lines)));
  };
  std::vector<std::string> emptyUnits = all;
  // Leaves out the force unit and sets its count to 0, which the model reports as two separate
  // gaps in one comma-separated text.
  emptyUnits[1] = "Counts per  = 0.0  Counts per N-m = 2000.3 Software Ver.= 1.20";
  std::vector<std::string> wordInMatrix = all;
  wordInMatrix[kMatrixFirstRow] = " 1.5 -2.25 abc 100.0 0.0 1.0 0.0 0.0 ";
  const std::string whole = CrLfLines(all);
  struct Case {
    std::string name;
    std::string text;
    std::string missing;
  };
  // The text names the first entry that cannot be relied on, with gauges counted from 0. After
  // three finished entries that is gauge 3; when the third is ended by the end of the file instead
  // of a space it is gauge 2, since 0.125 might be the start of a longer number.
  const Case cases[] = {
      {"the whole file", whole, ""},
      {"the header only", upTo(kHeaderLines), "the calibration matrix"},
      {"cut after matrix row 2", upTo(kMatrixFirstRow + 2),
       "the calibration matrix from row FZ on"},
      {"three entries of the matrix", upTo(kMatrixFirstRow) + " 1.500000 -2.250000  0.125000 ",
       "the calibration matrix from row FX, gauge 3 on"},
      // The third ended by the end of the file may have lost digits.
      {"two entries and a cut one", upTo(kMatrixFirstRow) + " 1.500000 -2.250000  0.125",
       "the calibration matrix from row FX, gauge 2 on"},
      // The last entry cut inside its number: "-0.5" of "-0.500000" reads, but may be short.
      {"cut inside the last entry",
       upTo(kMatrixFirstRow + 5) + " 0.000000  0.000000  0.000000  0.000000  0.000000  "
                                   "0.000000  0.000000 -0.5",
       "the calibration matrix from row TZ, gauge 7 on"},
      {"cut inside the axis ranges",
       upTo(kAxisRangesLine) + "Axis Ranges 0:660 1:660 2:1000 3:60 4:60.5 5:8",
       "the end of its \"Axis Ranges\" section (the file ends inside a value)"},
      {"cut inside the default resolution", upTo(42) + "Default Resolution 1",
       "the end of its \"Default Resolution\" section (the file ends inside a value)"},
      {"the last line without its line end", whole.substr(0, whole.size() - 2), ""},
      {"a word among the matrix values", CrLfLines(wordInMatrix),
       "the calibration matrix from row FX, gauge 2 on"},
      {"no counts and no force unit", CrLfLines(emptyUnits),
       "the counts per force unit, the force unit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // None of these texts may fail to load: the gaps are told by MissingValues alone, so a caller
    // that only catches errors would not notice them.
    EXPECT_NO_THROW(LoadText(c.text));
    EXPECT_EQ(w.MissingValues(), c.missing);
  }
  // A model never loaded holds its host's values; one whose Load failed holds none.
  EXPECT_EQ(CalvexWriter().MissingValues(), "");
  // Three lines end inside the header, so this Load fails, and the writer then reports everything
  // as missing although it was loaded successfully before.
  EXPECT_TRUE(LoadFailsWith(runtime::kInputPastEndOfFile, upTo(3)));
  EXPECT_EQ(w.MissingValues(), "every value: the file did not load");
}

// Every prefix of a file either fails to load, says what it lacks, or holds the file's matrix,
// counts, units and ranges: none reads as complete with values of its own. (The sections after
// the matrix may be missing whole, as in older files, which keep the reset values, and the axis
// ranges the header's.)
TEST_F(CalFileLoad, NoPrefixOfAFileReadsAsCompleteWithOtherValues) {
  const std::string whole = CrLfLines(CurrentFileLines());
  LoadText(whole);
  // A copy, because the loop below loads each prefix into `w` itself.
  const CalvexWriter full = w;
  // Gathers the numbers to compare in one list. With `rangesRead` false it puts the header's
  // maxima in place of the axis ranges, which is what a file without that section should give.
  auto values = [](const CalvexWriter& f, bool rangesRead) {
    std::vector<double> v = {f.CountsPerForce(), f.CountsPerTorque(), f.MaxForce(), f.MaxTorque()};
    for (std::int16_t i = 0; i < 6; ++i) {
      v.push_back(rangesRead ? f.AxisRange(i) : i < 3 ? f.MaxForce() : f.MaxTorque());
      for (std::int16_t c = 0; c < 8; ++c) v.push_back(f.CalibrationMatrix(i, c));
    }
    return v;
  };
  const std::string lastRange = "5:80";
  std::size_t complete = 0;
  // Cuts after every single character, so the end also falls inside numbers, keywords and line
  // ends. The whole text is left out, having been loaded above.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const std::string prefix = whole.substr(0, length);
    try {
      LoadText(prefix);
    } catch (const automation::Error&) {
      continue;
    }
    // Catches cuts such as "5:8" for "5:80", which load without an error but with a wrong number;
    // admitting the gap is an accepted outcome.
    if (!w.MissingValues().empty()) continue;
    ++complete;
    // The sixth range is the last of its section, so a prefix that contains it has the whole
    // section.
    const bool rangesRead = prefix.find(lastRange) != std::string::npos;
    EXPECT_EQ(values(w, true), values(full, rangesRead)) << "the first " << length << " characters";
    EXPECT_EQ(w.SerialNumber() + w.ForceUnits() + w.TorqueUnits(),
              full.SerialNumber() + full.ForceUnits() + full.TorqueUnits());
  }
  // Without this the test would also pass if no prefix ever reached the comparisons.
  EXPECT_GT(complete, 0u);
}

TEST_F(CalFileLoad, AFileThatEndsInsideTheHeaderIsInputPastEnd) {
  const std::vector<std::string> all = CurrentFileLines();
  // Starts at 0, so an empty file is covered too.
  for (std::size_t count = 0; count < kHeaderLines; ++count) {
    const std::vector<std::string> lines(all.begin(), all.begin() + static_cast<long>(count));
    EXPECT_TRUE(LoadFailsWith(runtime::kInputPastEndOfFile, CrLfLines(lines))) << count << " lines";
  }
  // This one ends within the first line, before the serial number.
  EXPECT_TRUE(LoadFailsWith(runtime::kInputPastEndOfFile, "FT, Time:9:5, 3/14/2002"));
}

// Once a keyword is recognised its section has to be complete; a file that ends before the keyword
// merely keeps the reset values.
TEST_F(CalFileLoad, AFileThatEndsInsideASectionAfterItsKeywordIsInputPastEnd) {
  const std::string header = CrLfLines(Header());
  EXPECT_TRUE(
      LoadFailsWith(runtime::kInputPastEndOfFile, header + "BiasVectorString>\r\n" + kAck + "0:5"));
  EXPECT_TRUE(LoadFailsWith(runtime::kInputPastEndOfFile,
                            header + "Calibration and verification loads\r\nCalLow= 1.5"));
  // The same six values load in the BiasVectorLine cases, where a line end follows them. Here the
  // file ends right after the last digit.
  EXPECT_TRUE(LoadFailsWith(runtime::kInputPastEndOfFile,
                            header + "BiasVectorString>\r\n" + kAck + "0:1 1:2 2:3 3:4 4:5 5:6"));
}

// The same words behave in two ways. Ended by the end of the file they are not taken as a keyword,
// and the ranges stay at the header's 660 and 60. With a line end after them the section is
// recognised, and its absent values are a type mismatch.
TEST_F(CalFileLoad, WordsThatReachTheEndOfTheFileAreNotExamined) {
  LoadText(CrLfLines(Header()) + "Axis Ranges");
  for (std::int16_t i = 0; i < 6; ++i) EXPECT_EQ(w.AxisRange(i), i < 3 ? 660.0 : 60.0);
  EXPECT_TRUE(LoadFailsWith(runtime::kTypeMismatch, CrLfLines(Header()) + "Axis Ranges\r\n"));
}

// Values are stored as they are read and a failure takes nothing back, so after an error the model
// is a mixture: the header, the loads and two vector entries come from the file, the rest from the
// reset.
TEST_F(CalFileLoad, ValuesReadBeforeAFailureStay) {
  std::vector<std::string> lines = CurrentFileLines();
  lines[kUnbiasedLine] = "UnbiasedVector = 1 2 abc 4 5 6 7 8";
  EXPECT_TRUE(LoadFailsWith(runtime::kTypeMismatch, CrLfLines(lines)));
  ExpectHeaderOfCurrentFile();
  EXPECT_EQ(w.CalHigh(), 300.0);
  EXPECT_EQ(w.UnbiasedVector(0), 1);
  EXPECT_EQ(w.UnbiasedVector(1), 2);
  EXPECT_EQ(w.UnbiasedVector(2), 0);
  // The file says 16, but reading stopped before that section.
  EXPECT_EQ(w.DefaultResolution(), 12);
}

TEST_F(CalFileLoad, EachLoadStartsFromTheReset) {
  LoadLines(CurrentFileLines());
  // The second file has no sections, so anything left from the first would show in the checks
  // below.
  LoadLines(Header());
  ExpectSectionsReset();
  // Columns 6 and 7 are not reset and keep the first file's values.
  EXPECT_EQ(w.CalibrationMatrix(1, 6), 0.7);
  EXPECT_EQ(w.CalibrationMatrix(1, 7), 0.8);
  EXPECT_EQ(w.CalibrationMatrix(1, 5), 0.0);
}

// Load resets the model before it opens the file. A caller therefore loses the former values even
// when the path is wrong.
TEST_F(CalFileLoad, FileErrorsComeAfterTheReset) {
  // An ordinary file, used below as if it were a folder in a path.
  WriteText(folder.File("plain.dat"), "x");
  const struct {
    const char* name;
    std::string path;
    std::uint32_t number;
  } cases[] = {
      {"MissingFile", folder.File("missing.dat"), runtime::kFileNotFound},
      {"MissingFolder", folder.File("no-such-folder/cal.dat"), runtime::kPathNotFound},
      {"ThroughAFile", folder.File("plain.dat/cal.dat"), runtime::kPathNotFound},
      {"AFolder", folder.path.string(), runtime::kPathFileAccessError},
      {"NotARegularFile", "/dev/null", runtime::kPathFileAccessError},
  };
  for (const auto& c : cases) {
    // Set anew for each case, so that the 12 and the 0.0 checked below must come from that case's
    // own reset.
    w.DefaultResolution(0);
    w.CalibrationMatrix(0, 0, 1.0);
    EXPECT_TRUE(FailsWith(c.number, [&] { w.Load(c.path); })) << c.name;
    EXPECT_EQ(w.DefaultResolution(), 12) << c.name;
    EXPECT_EQ(w.CalibrationMatrix(0, 0), 0.0) << c.name;
  }
}

TEST_F(CalFileLoad, EveryFailureNamesTheFileAndTellsAFileOfAnotherKind) {
  const std::string notes = folder.File("notes.txt");
  // Text that already fails in the header, which is how a file of another kind is recognised.
  WriteText(notes, "Shopping: eggs, milk, 99999999999 apples\r\n");
  const std::string damaged = folder.File("damaged.dat");
  // With a good header the same class of failure is reported as damage: here 40000 does not fit
  // the vector's 16 bits.
  std::vector<std::string> lines = Header();
  lines.push_back("UnbiasedVector = 40000 0 0 0 0 0 0 0");
  WriteText(damaged, CrLfLines(lines));
  const struct {
    const char* name;
    std::string path;
    std::string detail;
  } cases[] = {
      {"MissingFile", folder.File("x.dat"), folder.File("x.dat")},
      {"MissingFolder", folder.File("no-such-folder/cal.dat"),
       folder.File("no-such-folder/cal.dat")},
      {"AFolder", folder.path.string(), folder.path.string()},
      {"NotACalibrationFile", notes,
       notes + " is not a calibration file: its header does not read as one"},
      {"ADamagedCalibrationFile", damaged,
       damaged + " is a calibration file with a value that does not read: it may be damaged"},
  };
  for (const auto& c : cases) {
    try {
      w.Load(c.path);
      // Reached only when Load does not throw; otherwise the missing error would go unnoticed,
      // since the checks stand in the handler.
      ADD_FAILURE() << c.name << ": loaded";
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.Detail(), c.detail) << c.name;
      // The number and the description stay the platform's.
      EXPECT_EQ(e.Description(), automation::RuntimeDescription(e.Number())) << c.name;
      EXPECT_EQ(e.Message(), e.Description() + ": " + c.detail) << c.name;
    }
  }
}

// A megabyte of words between two sections is skipped in time linear in its size: the reader
// does not search the growing text from its start for every word. A reader that did would
// take hours here.
TEST_F(CalFileLoad, SkipsAMegabyteOfWordsBetweenSectionsQuickly) {
  // Holds words that also occur in section titles, but no complete title, so the reader has to
  // look at them and move on.
  std::string filler;
  while (filler.size() < 1'000'000)
    filler += "calibration filler words, verification of nothing\r\n";
  // The other extreme: a million characters without a space or line end, for a reader whose cost
  // grows with the length of a single word.
  const std::string oneLongWord(1'000'000, 'x');
  for (const std::string& between : {filler, oneLongWord}) {
    std::vector<std::string> lines = CurrentFileLines();
    // Placed in front of the count gain, so there are sections to be read on both sides of the
    // filler.
    lines.insert(lines.begin() + kCountGainLine, between);
    const auto start = std::chrono::steady_clock::now();
    LoadLines(lines);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The time includes writing the file. The limit is generous for a linear reader, so a slow
    // machine should not fail it.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    // The filler must be skipped without losing or changing a value on either side.
    ExpectSectionsOfCurrentFile();
  }
}

}  // namespace
}  // namespace calvex
