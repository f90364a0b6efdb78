// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <cstring>

#include "ConfigFixture.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/UnlockCode.h"

namespace brellix::testing {
namespace {

using CalibrationInfo = ConfigFixture;

// A zero byte is skipped, not taken as the end of the text: 'N', 0, 'm' gives "Nm". Bytes above
// 127, such as 0xB5, pass through unchanged.
TEST(CalInfoFields, FieldToStringSkipsZeroBytesWhereverTheyStand) {
  struct Case {
    std::vector<std::uint8_t> field;
    std::string expected;
  };
  const Case cases[] = {
      {{'N', 0, 'm'}, "Nm"},     {{'N', 0, 0}, "N"},
      {{0, 0, 0}, ""},           {{'F', 'T', '1', '2', '3', '4', '5'}, "FT12345"},
      {{0xB5, 'm', 0}, "\xB5m"},
  };
  for (const auto& c : cases) EXPECT_EQ(FieldToString(c.field), c.expected);
}

TEST(CalInfoFields, StringToFieldPadsWithZerosAndRefusesLongerText) {
  // Starting from nines shows that the unused tail is really overwritten with zeros. Text as long
  // as the field fits without a terminator; one character more is an error, not a cut.
  std::array<std::uint8_t, 3> field{9, 9, 9};
  StringToField("N", field);
  EXPECT_EQ(field, (std::array<std::uint8_t, 3>{'N', 0, 0}));
  StringToField("lbf", field);
  EXPECT_EQ(field, (std::array<std::uint8_t, 3>{'l', 'b', 'f'}));
  StringToField("", field);
  EXPECT_EQ(field, (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(ErrorOf([&] { StringToField("N-mm", field); }).Number(),
            automation::runtime::kSubscriptOutOfRange);
}

TEST(CalInfoFields, CountsAreLittleEndianDoubles) {
  CalInfoRecord r;
  r.CountsPerForce(1.0);  // 0x3FF0000000000000
  // The torque count takes bytes 8 to 15. -2.5 is 0xC004000000000000, so its sign and top exponent
  // bits, 0xC0, end up in byte 15.
  r.CountsPerTorque(-2.5);
  EXPECT_EQ(r.bytes[7], 0x3F);
  EXPECT_EQ(r.bytes[6], 0xF0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.bytes[i], 0) << i;
  EXPECT_EQ(r.CountsPerForce(), 1.0);
  EXPECT_EQ(r.CountsPerTorque(), -2.5);
  EXPECT_EQ(r.bytes[15], 0xC0);
}

// Controllers with 16-bit support, whose record is read as text. The active frame is already known
// to be 0. A test that calls Fresh has to make these settings again, as SetUp runs once per test.
class TextRecord : public CalibrationInfo {
 protected:
  void SetUp() override {
    CalibrationInfo::SetUp();
    ConfigInternals::SetSupports16Bit(*controller, 1);
    ConfigInternals::ActiveFrameCache(*controller).Set(0);
  }
};

TEST_F(TextRecord, DxAndTtFillTheFieldsAndTheRecord) {
  CalInfoScript s;
  ExpectRecordRead(s);
  CalInfoRecord record;
  // A marker value that would give away any write to the checksum byte, which the text replies do
  // not supply.
  record.bytes[CalInfoRecord::kChecksum] = 0xAB;
  ConfigInternals::ReadCalInfoRecord(*controller, 0, record);
  EXPECT_EQ(port->PendingTriggers(), 0u);
  auto f = ConfigInternals::CalInfoFields(*controller);
  EXPECT_EQ(f.countsPerForce, 1000.5);
  EXPECT_EQ(f.countsPerTorque, 50);
  EXPECT_EQ(f.forceUnits, "N");
  EXPECT_EQ(f.torqueUnits, "N-m");
  EXPECT_EQ(f.distanceUnits, "m");
  EXPECT_EQ(f.serialNumber, "FT1234");
  EXPECT_EQ(record.CountsPerForce(), 1000.5);
  EXPECT_EQ(record.CountsPerTorque(), 50);
  EXPECT_EQ(FieldToString(record.Field(CalInfoRecord::kTorqueUnits, 7)), "N-m");
  EXPECT_EQ(FieldToString(record.Field(CalInfoRecord::kSerialNumber, 7)), "FT1234");
  EXPECT_EQ(record.bytes[CalInfoRecord::kChecksum], 0xAB) << "the checksum byte is left alone";
  // The settings it changed are back, in the cache too.
  EXPECT_EQ(ConfigInternals::DataMode(*controller), 0);
  EXPECT_TRUE(ConfigInternals::LfEnabledKnown(*controller));
  // No editor command was sent: the text route does not touch the memory editor.
  EXPECT_EQ(port->Written().find("ED"), std::string::npos);
}

TEST_F(TextRecord, TheUnlockCodeGoesInItsUpperCaseForm) {
  SetUnlockCode("abc1234567");
  // This fixture does not put the unlock code back itself, so a local object does it, even when an
  // exception leaves the test.
  struct Restore {
    ~Restore() { SetUnlockCode("KVM3158926"); }
  } restore;
  ExpectMonitoringQuery(false);
  ExpectPlain("SM0");
  ExpectPlain("ABC1234567");
  ExpectPlain("CDA");
  ExpectValue("CL", "Line feeds enabled");
  ExpectPlain("CL1");
  ExpectValue("TF", "0) BASE, SN x");
  ExpectValue("DX", "FC=1,TC=2,FU=N,TU=N-m,DU=m");
  ExpectValue("TT", "FT1");
  // The last three commands restore data mode, line feeds and monitoring, after both values have
  // been read.
  ExpectPlain("CDA");
  ExpectPlain("CL1");
  ExpectPlain("SM0");
  CalInfoRecord record;
  ConfigInternals::ReadCalInfoRecord(*controller, 0, record);
  EXPECT_EQ(port->PendingTriggers(), 0u);
}

TEST_F(TextRecord, ALeadingNumberIsReadFromEachCount) {
  CalInfoScript s;
  // Spaces before a number are skipped and text after it is ignored, so " 12.5 counts" gives 12.5.
  // "abc" has no leading number and gives 0 without an error.
  s.dx = "FC= 12.5 counts,TC=abc,FU=lbf,TU=in-lb,DU=in";
  ExpectRecordRead(s);
  CalInfoRecord record;
  ConfigInternals::ReadCalInfoRecord(*controller, 0, record);
  auto f = ConfigInternals::CalInfoFields(*controller);
  EXPECT_EQ(f.countsPerForce, 12.5);
  EXPECT_EQ(f.countsPerTorque, 0) << "no number at all reads 0";
  EXPECT_EQ(f.torqueUnits, "in-lb");
}

// "DN " stores the whole serial number after a single-precision download, and "TT" tells it
// whole: an eight-character one made the object fail to open (error 2481, "Subscript out of
// range"). The serial is kept whole; only the record's seven-byte field is cut.
TEST_F(TextRecord, ALongSerialIsKeptWholeAndCutOnlyForTheRecordsField) {
  CalInfoScript s;
  s.serial = "ABCDEFGH";
  ExpectRecordRead(s);
  CalInfoRecord record;
  ConfigInternals::ReadCalInfoRecord(*controller, 0, record);
  EXPECT_EQ(ConfigInternals::CalInfoFields(*controller).serialNumber, "ABCDEFGH");
  EXPECT_EQ(
      FieldToString(record.Field(CalInfoRecord::kSerialNumber, CalInfoRecord::kSerialNumberSize)),
      "ABCDEFG");
  EXPECT_EQ(port->PendingTriggers(), 0u);
}

TEST_F(TextRecord, AnyFailureBecomesTheUnreadableError) {
  struct Case {
    std::string name;
    std::string dxReply;
    std::string ttReply;
  };
  const Case cases[] = {
      {"DX silent", "", ""},
      {"DX stops after one value", "DX" + CR + ACK + "FC=1000,", ""},
      {"DX without the prompt", "DX" + CR + ACK + "FC=1,TC=2,FU=N,TU=N-m,DU=m" + CRLF, ""},
      {"TT refused", Value("DX", "FC=1,TC=2,FU=N,TU=N-m,DU=m"),
       "TT" + CR + NAK + "E012 Command locked" + CRLF + ">"},
      {"unit longer than its field", Value("DX", "FC=1,TC=2,FU=kgf,TU=kgf-cm,DU=cmm"),
       Value("TT", "FT1")},
      // A separator lost or changed on the line: the values would be each other's.
      {"comma lost", Value("DX", "FC=1000TC=50,FU=N,TU=N-m,DU=m"), Value("TT", "FT1")},
      {"equals sign lost", Value("DX", "FC=1000,TC50,FU=N,TU=N-m,DU=m"), Value("TT", "FT1")},
      {"comma changed", Value("DX", "FC=1000-TC=50,FU=N,TU=N-m,DU=m"), Value("TT", "FT1")},
      {"a report inside", Value("DX", "FC=1000" + NAK + "E110 Monitor" + CRLF + ">,TC=50,FU=N"),
       Value("TT", "FT1")},
  };
  for (const auto& c : cases) {
    Fresh();
    ConfigInternals::SetSupports16Bit(*controller, 1);
    ConfigInternals::ActiveFrameCache(*controller).Set(0);
    ExpectMonitoringQuery(false);
    ExpectPlain("SM0");
    ExpectPlain("KVM3158926");
    ExpectPlain("CDA");
    ExpectValue("CL", "Line feeds enabled");
    ExpectPlain("CL1");
    ExpectValue("TF", "0) BASE, SN x");
    Expect("DX", c.dxReply);
    if (!c.ttReply.empty()) Expect("TT", c.ttReply);
    CalInfoRecord record;
    auto e = ErrorOf([&] { ConfigInternals::ReadCalInfoRecord(*controller, 0, record); });
    EXPECT_EQ(e.Number(), errc::kCalibrationInfo) << c.name;
    EXPECT_EQ(e.Description(), "The calibration info could not be read.") << c.name;
    if (c.name.find("lost") != std::string::npos || c.name.find("changed") != std::string::npos) {
      EXPECT_NE(e.Detail().find("garbled on the line"), std::string::npos) << e.Detail();
    }
  }
}

// Controllers without 16-bit support, whose records lie one after another in memory, 37 bytes per
// tool frame. The base address 56552 is DCE8 in hexadecimal, which is why the commands for frame 0
// read EDDCE8.
class EditorRecord : public CalibrationInfo {
 protected:
  void SetUp() override {
    CalibrationInfo::SetUp();
    ConfigInternals::SetSupports16Bit(*controller, 0);
    ConfigInternals::SetCalInfoBaseAddress(*controller, 56552);
  }
};

TEST_F(EditorRecord, FrameTwoIsReadFromItsAddressThroughTheEditor) {
  CalInfoScript s;
  s.editor = true;
  // 56552 + 2 * 37 = 56626, or DD32 in hexadecimal, the address in the editor command checked
  // below.
  s.address = 56552 + 2 * 37;
  s.record = SoundRecord(1000, 50, "FT0042", "N", "m");
  s.frameReply = "2) TOOL2, 0, 0, 0, 0, 0, 0, SN FT0042";
  s.ds = "Frated = 660  Trated = 60\r\n";
  ExpectCalibrationInfoRead(s);
  ConfigInternals::ReadCalibrationInfo(*controller);
  EXPECT_EQ(port->PendingTriggers(), 0u);
  EXPECT_NE(port->Written().find("EDDD32" + CR), std::string::npos);
  EXPECT_EQ(controller->SerialNumber(), "FT0042");
  EXPECT_EQ(controller->ForceUnits(), "N");
  EXPECT_EQ(controller->DistanceUnits(), "m");
  EXPECT_EQ(controller->TorqueUnits(), "N-m") << "older controllers rebuild the torque unit";
  EXPECT_EQ(controller->CountsPerForce(), 1000);
  EXPECT_EQ(controller->CountsPerTorque(), 50);
  EXPECT_EQ(controller->MaxForce(), 660);
  EXPECT_EQ(controller->MaxTorque(), 60);
  // One carriage return per byte, each followed by a pause, then "q" to leave.
  std::string written = port->Written();
  // The command and its carriage return are 7 characters long. The 38 that follow are one carriage
  // return for each of the 37 bytes and the closing "q".
  std::size_t editor = written.find("EDDD32" + CR) + 7;
  EXPECT_EQ(written.substr(editor, 38), std::string(37, '\r') + "q");
}

TEST_F(EditorRecord, ABadChecksumTwiceNamesTheFrameAndRestoresTheSettings) {
  CalInfoScript s;
  s.editor = true;
  s.address = 56552 + 2 * 37;
  s.record = SoundRecord(1000, 50, "FT0042", "N", "m");
  // One flipped bit makes the checksum differ from the sum. The second read returns the same
  // bytes, so trying again does not help and the error has to name the frame by number and name.
  s.record.bytes[CalInfoRecord::kChecksum] ^= 1;
  s.reread = s.record;
  s.frameReply = "2) TOOL2, 0, 0, 0, 0, 0, 0, SN FT0042";
  ConfigInternals::ActiveFrameCache(*controller).Set(2);
  s.askFrame = false;
  ExpectRecordRead(s);
  CalInfoRecord record;
  auto e = ErrorOf([&] { ConfigInternals::ReadCalInfoRecord(*controller, 2, record); });
  EXPECT_EQ(e.Number(), errc::kCalibrationInfo);
  EXPECT_EQ(e.Description(),
            "The calibration information for the transducer at tool frame 2 (TOOL2) could not be "
            "found.  Please specify the dat file containing this information.");
  EXPECT_EQ(port->PendingTriggers(), 0u) << "data mode, line feeds and monitoring restored";
}

TEST_F(EditorRecord, ARecordGarbledOnTheLineIsReadAgain) {
  CalInfoScript s;
  s.editor = true;
  const CalInfoRecord sound = SoundRecord(1000, 50, "FT0042", "N", "m");
  s.record = sound;
  // The data changes but the checksum does not, so the two disagree and the record is asked for
  // once more. The second copy is sound and must be the one that is kept.
  s.record.bytes[3] ^= 0x10;  // one byte garbled on its way
  s.reread = sound;
  ConfigInternals::ActiveFrameCache(*controller).Set(0);
  ExpectRecordRead(s);
  CalInfoRecord record;
  ConfigInternals::ReadCalInfoRecord(*controller, 0, record);
  EXPECT_EQ(port->PendingTriggers(), 0u);
  EXPECT_TRUE(record.bytes == sound.bytes);
  const std::string written = port->Written();
  // The first and the last place of the command differ only if it was sent more than once.
  EXPECT_NE(written.find("EDDCE8" + CR), written.rfind("EDDCE8" + CR)) << "two reads";
}

TEST_F(EditorRecord, AControllerThatStopsInTheEditorIsToldToLeaveIt) {
  // The editor shows the first address, then nothing more comes.
  ConfigInternals::ActiveFrameCache(*controller).Set(0);
  ExpectBeforeTheRecord();
  // The reply breaks off after one of the value's two digits. No carriage return may follow, since
  // the byte was not complete; the "q" still has to go out, or the controller would stay in the
  // editor and take later commands as input to it.
  port->On("EDDCE8" + CR, "EDDCE8" + CR + ACK + CRLF + "DCE8: 4");
  CalInfoRecord record;
  auto e = ErrorOf([&] { ConfigInternals::ReadCalInfoRecord(*controller, 0, record); });
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  EXPECT_TRUE(port->Written().ends_with("EDDCE8" + CR + "q")) << "leaves the editor";
}

TEST_F(EditorRecord, AChecksumEqualToTheSumIsAccepted) {
  // Bytes whose sum passes 256 several times.
  CalInfoRecord r = SoundRecord(123456.75, -98765.5, "ZZZZZZZ", "lbf", "in");
  // The total is larger than a byte can hold, so the two can agree only if Sum cuts it to one
  // byte, as the stored checksum does.
  ASSERT_EQ(r.bytes[CalInfoRecord::kChecksum], r.Sum());
  CalInfoScript s;
  s.editor = true;
  s.record = r;
  ConfigInternals::ActiveFrameCache(*controller).Set(0);
  s.askFrame = false;
  ExpectRecordRead(s);
  CalInfoRecord record;
  ConfigInternals::ReadCalInfoRecord(*controller, 0, record);
  EXPECT_EQ(record.bytes, r.bytes);
  EXPECT_NE(port->Written().find("EDDCE8" + CR), std::string::npos);
}

TEST_F(EditorRecord, AValueThatIsNotHexadecimalIsATypeMismatch) {
  ConfigInternals::ActiveFrameCache(*controller).Set(0);
  // With the frame's name already known, no TF command is expected in the script below.
  ConfigInternals::FrameNameCache(*controller).Set("BASE");
  ExpectMonitoringQuery(false);
  ExpectPlain("SM0");
  ExpectPlain("KVM3158926");
  ExpectPlain("CDA");
  ExpectValue("CL", "Line feeds enabled");
  ExpectPlain("CL1");
  // 'G' is not a hexadecimal digit. The value arrived in full, so this is reported as a type
  // mismatch and not as silence.
  port->On("EDDCE8" + CR, "EDDCE8" + CR + ACK + CRLF + "DCE8: G1");
  EXPECT_EQ(ErrorOf([&] {
              CalInfoRecord record;
              ConfigInternals::ReadCalInfoRecord(*controller, 0, record);
            }).Number(),
            automation::runtime::kTypeMismatch);
}

TEST_F(EditorRecord, AnEditorThatFallsSilentIsReported) {
  ConfigInternals::ActiveFrameCache(*controller).Set(0);
  ConfigInternals::FrameNameCache(*controller).Set("BASE");
  ExpectMonitoringQuery(false);
  ExpectPlain("SM0");
  ExpectPlain("KVM3158926");
  ExpectPlain("CDA");
  ExpectValue("CL", "Line feeds enabled");
  ExpectPlain("CL1");
  // The first byte arrives whole, so the silence falls between two bytes: the carriage return that
  // asks for the next one gets an address without a colon or value.
  port->On("EDDCE8" + CR, "EDDCE8" + CR + ACK + CRLF + "DCE8: 01");
  port->On(CR, CRLF + "DCE9");  // the next line never gets to its colon
  auto e = ErrorOf([&] {
    CalInfoRecord record;
    ConfigInternals::ReadCalInfoRecord(*controller, 0, record);
  });
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  EXPECT_EQ(e.Description(), "Controller is off or not responding.");
}

TEST_F(CalibrationInfo, RatedLoadsComeFromTheDumpInEitherDataMode) {
  struct Case {
    std::string name;
    std::int32_t dataMode;
    std::int32_t controllerVersion;
    std::string ds;
    double force, torque;
  };
  // The names are found in upper and lower case alike. The binary strings are built with an
  // explicit length because one holds a zero byte, which would otherwise end it before the 3C that
  // stands for 60.
  const Case cases[] = {
      {"ascii", 0, 0, "Fscalar = 8  Tscalar = 4\r\nFRATED = 660  trated = 60\r\nBtemp = 0", 660,
       60},
      // Both bytes count: a rated force of 660 is 02 94.
      {"binary: two bytes, high first", 1, 0,
       "Frated = " + std::string("\x02\x94 ", 3) + " Trated = " + std::string("\x00\x3C ", 3) +
           CRLF,
       660, 60},
      {"newer generation: unlocked first", 0, 1, "Frated = 100  Trated = 20\r\n", 100, 20},
  };
  for (const auto& c : cases) {
    Fresh();
    ConfigInternals::SetSupports16Bit(*controller, 1);
    ConfigInternals::SetControllerVersionFlag(*controller, c.controllerVersion);
    ConfigInternals::SetDataMode(*controller, c.dataMode);
    CalInfoScript s;
    s.ds = c.ds;
    // With the version flag at 1 the script expects the unlock code once more before the dump.
    s.unlockBeforeDs = c.controllerVersion == 1;
    if (c.dataMode == 1) {
      // The record is read in ASCII and the binary records are switched back on after it.
      ConfigInternals::ActiveFrameCache(*controller).Set(0);
      s.askFrame = false;
      s.restoreMode = "CDB";
    }
    ExpectCalibrationInfoRead(s);
    ConfigInternals::ReadCalibrationInfo(*controller);
    EXPECT_EQ(port->PendingTriggers(), 0u) << c.name;
    auto f = ConfigInternals::CalInfoFields(*controller);
    EXPECT_EQ(f.maxForce, c.force) << c.name;
    EXPECT_EQ(f.maxTorque, c.torque) << c.name;
    EXPECT_TRUE(ConfigInternals::CalInfoKnown(*controller)) << c.name;
    // The remembered data mode must match the one before the read; a stale ASCII setting would
    // make later binary replies be read wrongly.
    EXPECT_EQ(ConfigInternals::DataMode(*controller), c.dataMode) << c.name;
  }
}

TEST_F(CalibrationInfo, ADumpWithoutTheRatedLoadsFailsAndLeavesTheCacheUnknown) {
  ConfigInternals::SetSupports16Bit(*controller, 1);
  CalInfoScript s;
  // The record itself is read without trouble and just the rated loads are absent. The cache must
  // still count as unknown, so that half-filled values are not handed out.
  s.ds = "Fscalar = 8";
  ExpectCalibrationInfoRead(s);
  EXPECT_EQ(ErrorOf([&] { ConfigInternals::ReadCalibrationInfo(*controller); }).Number(),
            automation::runtime::kTypeMismatch);
  EXPECT_FALSE(ConfigInternals::CalInfoKnown(*controller));
}

TEST_F(CalibrationInfo, ReadbackAnswersFromTheCache) {
  struct Case {
    std::int32_t controllerVersion;
    double counts;
    double maxForce;
    double expectedCounts;
    std::int16_t expectedMaxForce;
  };
  // With the version flag at 1 the counts are multiplied by 16: 12.5 gives 200. Rated loads are
  // rounded to whole numbers with halves going to the even one: 30.5 gives 30, 31.5 gives 32 and
  // -2.5 gives -2.
  const Case cases[] = {
      {1, 12.5, 30.5, 200, 30},  // 16-bit matrices count sixteen times finer
      {0, 12.5, 31.5, 12.5, 32},
      {0, 1000, -2.5, 1000, -2},
  };
  for (const auto& c : cases) {
    ConfigInternals::SetControllerVersionFlag(*controller, c.controllerVersion);
    ConfigInternals::SetCalInfo(
        *controller, {c.counts, c.counts * 2, c.maxForce, c.maxForce, "FT1", "N", "N-m", "m"});
    EXPECT_EQ(controller->CountsPerForce(), c.expectedCounts);
    EXPECT_EQ(controller->CountsPerTorque(), c.expectedCounts * 2);
    EXPECT_EQ(controller->MaxForce(), c.expectedMaxForce);
    EXPECT_EQ(controller->MaxTorque(), c.expectedMaxForce);
    EXPECT_EQ(controller->SerialNumber(), "FT1");
    EXPECT_EQ(controller->ForceUnits(), "N");
    EXPECT_EQ(controller->TorqueUnits(), "N-m");
    EXPECT_EQ(controller->DistanceUnits(), "m");
  }
  // Nothing was sent to the controller: a known cache answers all the properties by itself.
  EXPECT_EQ(port->Written(), "");
  // The result is a 16-bit integer that ends at 32767, so 40000 has to raise an overflow instead
  // of wrapping to a negative load.
  ConfigInternals::SetCalInfo(*controller, {1, 1, 40000, 0, "", "", "", ""});
  EXPECT_EQ(ErrorOf([&] { controller->MaxForce(); }).Number(), automation::runtime::kOverflow);
}

TEST_F(CalibrationInfo, ReadbackWithoutAPortReportsIt) {
  // The open port is checked before the values are fetched, so the caller gets that error and no
  // command is written.
  controller->ClosePort();
  EXPECT_EQ(ErrorOf([&] { controller->SerialNumber(); }).Number(), errc::kNoPortOpen);
  EXPECT_EQ(port->Written(), "");
}

}  // namespace
}  // namespace brellix::testing
