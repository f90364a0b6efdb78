// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Reading the calibration back on exact bytes: the matrix from the text and the binary dumps,
// and the thermistor with the settings it changes on the way.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ConfigFixture.h"
#include "brellix/ErrorNumbers.h"
#include "calibration/MatrixDump.h"

namespace brellix::testing {
namespace {

using calibration::CalMatrix;
using RawMatrix = std::array<std::array<std::uint16_t, 8>, 6>;

// Entries that tell their place: row r, column c holds 0x0100 * r + c, with a few that matter.
RawMatrix Entries() {
  RawMatrix m{};
  for (std::size_t r = 0; r < 6; ++r) {
    for (std::size_t c = 0; c < 8; ++c) m[r][c] = static_cast<std::uint16_t>(0x100 * r + c);
  }
  m[0][0] = 0xFFF6;  // -10
  m[2][3] = 0x1515;  // both bytes NAK: sent twice each in the binary dump
  m[1][7] = 0x003A;  // the last byte of the first line is a ':'
  m[5][7] = 0x7FFF;
  return m;
}

constexpr const char* kLabels[] = {"Fx, Fy:", "Fz, Tx:", "Ty, Tz:"};

std::string HexEntry(std::uint16_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[v >> 12], kDigits[(v >> 8) & 15], kDigits[(v >> 4) & 15], kDigits[v & 15]};
}

// The dump of ASCII records: three labelled lines of sixteen four-digit entries.
std::string TextDump(const RawMatrix& m, int entries = 48) {
  std::string dump;
  int n = 0;
  for (int line = 0; line < 3; ++line) {
    if (line > 0) dump += CRLF;
    dump += std::string(kLabels[line]) + " ";
    for (int i = 0; i < 16 && n < entries; ++i, ++n) {
      if (i > 0) dump += " ";
      dump += HexEntry(m[2 * line + i / 8][i % 8]);
    }
  }
  return dump;
}

// The dump of binary records: after each label two spaces; each entry high byte, a space, low
// byte (a NAK byte twice), then one space after even and two after odd columns.
std::string BinaryDump(const RawMatrix& m, int entries = 48) {
  std::string dump;
  auto byte = [&](unsigned b) {
    dump.push_back(static_cast<char>(b));
    if (b == 21) dump.push_back(static_cast<char>(b));
  };
  int n = 0;
  for (int line = 0; line < 3; ++line) {
    if (line > 0) dump += CRLF;
    dump += std::string(kLabels[line]) + "  ";
    for (int i = 0; i < 16 && n < entries; ++i, ++n) {
      const std::uint16_t v = m[2 * line + i / 8][i % 8];
      byte(v >> 8);
      dump += " ";
      byte(v & 0xFF);
      dump += i % 2 == 1 ? "  " : " ";
    }
  }
  return dump;
}

CalMatrix Expected(const RawMatrix& m, double scale) {
  CalMatrix out{};
  for (std::size_t r = 0; r < 6; ++r) {
    for (std::size_t c = 0; c < 8; ++c) out[r][c] = static_cast<std::int16_t>(m[r][c]) / scale;
  }
  return out;
}

TEST(MatrixDump, TheScaleIsTheNumberAfterTheFirstEquals) {
  EXPECT_EQ(calibration::TextDumpScale("DS\r\n\x06"
                                       "Fscalar = 8192  Tscalar = 4096"),
            8192);
  EXPECT_EQ(calibration::TextDumpScale("Fscalar = 12\r\n"), 12);
  EXPECT_EQ(calibration::BinaryDumpScale(std::string("Fscalar = \x20\x00 ", 13)), 8192);
  EXPECT_EQ(calibration::BinaryDumpScale("Fscalar = \xFF\xF6 "), -10);
  for (const std::string& bad :
       {std::string("Fscalar 8"), std::string("Fscalar = x8"), std::string("Fscalar =")}) {
    auto e = ErrorOf([&] { calibration::TextDumpScale(bad); });
    EXPECT_EQ(e.Number(), errc::kCalibrationInfo) << bad;
    EXPECT_EQ(e.Description(), "The calibration info could not be read.");
  }
  EXPECT_EQ(ErrorOf([] { calibration::BinaryDumpScale("Fscalar = \x20"); }).Number(),
            errc::kCalibrationInfo);
}

TEST(MatrixDump, BothLayoutsGiveEveryEntryOverTheScale) {
  const RawMatrix m = Entries();
  EXPECT_EQ(calibration::ReadTextMatrixDump(TextDump(m), 8), Expected(m, 8));
  EXPECT_EQ(calibration::ReadBinaryMatrixDump(BinaryDump(m), 8), Expected(m, 8));
  // FFF6 is -10, whatever the letter case of its digits.
  std::string lower = TextDump(m);
  lower.replace(lower.find("FFF6"), 4, "fff6");
  EXPECT_EQ(calibration::ReadTextMatrixDump(lower, 4)[0][0], -2.5);
}

TEST(MatrixDump, ADumpWithoutAllEntriesFailsSayingHowManyItHeld) {
  const RawMatrix m = Entries();
  // A first line one entry short runs into the next label.
  std::string shortLine = TextDump(m);
  shortLine.erase(shortLine.find(" 003A"), 5);
  struct Case {
    std::string name;
    std::string dump;
    bool binary;
    std::string held;
  };
  const Case cases[] = {
      {"text, 47 entries", TextDump(m, 47), false, "held 47 of the 48"},
      {"text, a short first line", shortLine, false, "held 15 of the 48"},
      {"text, no label", "0001 0002", false, "held 0 of the 48"},
      {"binary, 40 entries", BinaryDump(m, 40), true, "held 40 of the 48"},
      {"binary, cut inside the second entry", BinaryDump(m).substr(0, 14), true,
       "held 1 of the 48"},
  };
  for (const auto& c : cases) {
    auto e = ErrorOf([&] {
      c.binary ? calibration::ReadBinaryMatrixDump(c.dump, 8)
               : calibration::ReadTextMatrixDump(c.dump, 8);
    });
    EXPECT_EQ(e.Number(), errc::kCalibrationInfo) << c.name;
    EXPECT_NE(e.Detail().find(c.held), std::string::npos) << c.name << ": " << e.Detail();
  }
}

TEST(MatrixDump, ATextLineWithADigitLostOrAddedIsRefusedNotReadShifted) {
  const RawMatrix m = Entries();
  const std::string dump = TextDump(m);
  std::string lost = dump;
  lost.erase(lost.find("0102"), 1);  // "102": the line's entries after it would be shifted
  std::string added = dump;
  added.insert(added.find("0405") + 4, "7");
  std::string lastLine = dump;
  lastLine.erase(lastLine.size() - 1);  // the very last digit: the dump ends inside an entry
  for (const std::string& garbled : {lost, added}) {
    auto e = ErrorOf([&] { calibration::ReadTextMatrixDump(garbled, 8); });
    EXPECT_EQ(e.Number(), errc::kCalibrationInfo);
    EXPECT_NE(e.Detail().find("was garbled"), std::string::npos) << e.Detail();
  }
  EXPECT_EQ(ErrorOf([&] { calibration::ReadTextMatrixDump(lastLine, 8); }).Number(),
            errc::kCalibrationInfo);
  // The line ends and spaces between entries are not part of them.
  EXPECT_EQ(calibration::ReadTextMatrixDump(dump + CRLF + ">", 8), Expected(m, 8));
}

TEST(MatrixDump, AScaleOfZeroIsADivisionByZero) {
  const RawMatrix m = Entries();
  EXPECT_EQ(ErrorOf([&] { calibration::ReadTextMatrixDump(TextDump(m), 0); }).Number(),
            automation::runtime::kDivisionByZero);
  EXPECT_EQ(ErrorOf([&] { calibration::ReadBinaryMatrixDump(BinaryDump(m), 0); }).Number(),
            automation::runtime::kDivisionByZero);
}

class Readback : public ConfigFixture {};

TEST_F(Readback, TheTextDumpIsReadOnceAfterTheLowerCaseUnlockCode) {
  const RawMatrix m = Entries();
  ExpectPlain("kvm3158926");
  ExpectValue("DS", "Fscalar = 8  Tscalar = 4\r\nFrated = 660  Trated = 60");
  ExpectValue("QC", TextDump(m));
  EXPECT_EQ(controller->calibrationMatrix(0, 0), -10.0 / 8);
  EXPECT_EQ(port->Written(), "kvm3158926\rDS\rQC\r");
  // Every entry from the cache, and nothing more is sent.
  const CalMatrix expected = Expected(m, 8);
  for (std::int16_t r = 0; r < 6; ++r) {
    for (std::int16_t c = 0; c < 8; ++c)
      EXPECT_EQ(controller->calibrationMatrix(r, c), expected[r][c]);
  }
  EXPECT_EQ(port->Written(), "kvm3158926\rDS\rQC\r");
}

TEST_F(Readback, TheBinaryDumpIsReadWithItsDoubledNakBytes) {
  ConfigInternals::SetDataMode(*controller, 1);
  const RawMatrix m = Entries();
  ExpectPlain("kvm3158926");
  ExpectValue("ds",
              std::string("Fscalar = \x00\x08 ", 13) + " Tscalar = " + std::string("\x00\x04 ", 3));
  const std::string dump = BinaryDump(m);
  ASSERT_NE(dump.find("\x15\x15 \x15\x15"), std::string::npos);
  ExpectValue("QC", dump);
  EXPECT_EQ(controller->calibrationMatrix(2, 3), 0x1515 / 8.0);
  EXPECT_EQ(controller->calibrationMatrix(1, 7), 0x3A / 8.0);
  EXPECT_EQ(controller->calibrationMatrix(2, 0), 0x200 / 8.0) << "the line after a ':' byte";
  EXPECT_EQ(controller->calibrationMatrix(5, 7), 32767 / 8.0);
  EXPECT_EQ(port->Written(), "kvm3158926\rds\rQC\r");
}

TEST_F(Readback, AnEntryOutsideTheMatrixIsError9AfterTheRead) {
  const RawMatrix m = Entries();
  ExpectPlain("kvm3158926");
  ExpectValue("DS", "Fscalar = 8");
  ExpectValue("QC", TextDump(m));
  const std::array<std::array<std::int16_t, 2>, 4> outside{{{-1, 0}, {6, 0}, {0, 8}, {0, -1}}};
  for (const auto& at : outside) {
    auto e = ErrorOf([&] { controller->calibrationMatrix(at[0], at[1]); });
    EXPECT_EQ(e.Number(), automation::runtime::kSubscriptOutOfRange) << at[0] << "," << at[1];
  }
  EXPECT_TRUE(ConfigInternals::CalMatrixKnown(*controller));
  EXPECT_EQ(port->PendingTriggers(), 0u);
}

TEST_F(Readback, AShortDumpLeavesTheMatrixUnknownAndTheNextQuestionReadsAgain) {
  const RawMatrix m = Entries();
  ConfigInternals::CalMatrix(*controller)[0][0] = 99;
  ExpectPlain("kvm3158926");
  ExpectValue("DS", "Fscalar = 8");
  ExpectValue("QC", TextDump(m, 40));
  auto e = ErrorOf([&] { controller->calibrationMatrix(0, 0); });
  EXPECT_EQ(e.Number(), errc::kCalibrationInfo);
  EXPECT_FALSE(ConfigInternals::CalMatrixKnown(*controller));
  EXPECT_EQ(ConfigInternals::CalMatrix(*controller)[0][0], 99) << "the cache is left as it was";

  ExpectPlain("kvm3158926");
  ExpectValue("DS", "Fscalar = 8");
  ExpectValue("QC", TextDump(m));
  EXPECT_EQ(controller->calibrationMatrix(0, 1), 1 / 8.0);
  EXPECT_EQ(port->PendingTriggers(), 0u);
}

// The record "qr" answers in data type D with the raw channels: the sixth value, the
// thermistor, stands at characters 36 to 41 after the first comma.
std::string DiagnosticRecord(const std::string& sixth) {
  return "0,    12,   -34,    56,    78,    90," + sixth;
}

class Thermistor : public ConfigFixture {
 protected:
  // Monitoring on, records binary of data type R: each is put back.
  void SetUp() override {
    ConfigFixture::SetUp();
    ConfigInternals::SetDataMode(*controller, 1);
  }
  void ExpectTheWayThere() {
    ExpectValue("SM", "Sensor monitoring enabled");
    ExpectPlain("SM0");
    ExpectPlain("dgn, 8");
    ExpectPlain("dgo, 0");
    ExpectPlain("CDD");
    ExpectPlain("CDA");
  }
  void ExpectTheWayBack() {
    ExpectPlain("CDR");
    ExpectPlain("CDB");
    ExpectPlain("dgn, 6");
    ExpectPlain("dgo, 1");
    ExpectPlain("SM1");
  }
  static constexpr const char* kWayBack = "CDR\rCDB\rdgn, 6\rdgo, 1\rSM1\r";
};

TEST_F(Thermistor, TheSixthRawChannelAfterTheSettingsArePutBack) {
  ExpectTheWayThere();
  ExpectValue("qr", DiagnosticRecord("  2070"));
  ExpectTheWayBack();
  EXPECT_EQ(controller->thermistorValue(), 2070);
  EXPECT_EQ(port->Written(), std::string("SM\rSM0\rdgn, 8\rdgo, 0\rCDD\rCDA\rqr\r") + kWayBack);
  EXPECT_EQ(controller->DataMode(), 1);
  EXPECT_EQ(controller->DataType(), 2);
  EXPECT_TRUE(controller->SensorMonitoring());
}

TEST_F(Thermistor, AReadingThatIsNoNumberFailsOnceEverythingIsBack) {
  const struct {
    std::string sixth;
    std::uint32_t error;
  } cases[] = {
      {"  20x0", automation::runtime::kTypeMismatch},
      {"", automation::runtime::kTypeMismatch},  // a record too short for it
      {"999999", automation::runtime::kOverflow},
  };
  for (const auto& c : cases) {
    Fresh();
    ConfigInternals::SetDataMode(*controller, 1);
    ExpectTheWayThere();
    ExpectValue("qr", DiagnosticRecord(c.sixth));
    ExpectTheWayBack();
    EXPECT_EQ(ErrorOf([&] { controller->thermistorValue(); }).Number(), c.error) << c.sixth;
    EXPECT_NE(port->Written().find(std::string("qr\r") + kWayBack), std::string::npos) << c.sixth;
  }
}

TEST_F(Thermistor, ASilentReadingStillPutsTheControllerBack) {
  // "qr" gets no answer: the raw channel output would otherwise stay on for every later record.
  ExpectTheWayThere();
  ExpectTheWayBack();
  auto e = ErrorOf([&] { controller->thermistorValue(); });
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  EXPECT_NE(port->Written().find(std::string("qr\r") + kWayBack), std::string::npos)
      << port->Written();
  EXPECT_EQ(port->PendingTriggers(), 0u);
  EXPECT_EQ(controller->DataMode(), 1);
}

}  // namespace
}  // namespace brellix::testing
