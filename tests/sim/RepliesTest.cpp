// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Replies of the command channel on exact bytes.

#include <string>

#include "SimFixture.h"

namespace brellix::sim::testing {
namespace {

using namespace std::string_literals;

// Sends command lines to the simulated controller and compares echo, acknowledgement and prompt
// byte by byte, often checking the model's State as well. A plain command gives ACK, line end and
// prompt; a query puts its text between two ACKs; a refusal gives NAK, the letter E, a number and
// a text. Settings last from one Exchange to the next within a test, so the order of lines
// matters, and Make or Restart gives a new starting point.
class RepliesTest : public SimFixture {};

struct ReplyCase {
  const char* line;   // without its CR
  std::string reply;  // after the echo
};

TEST_F(RepliesTest, PlainCommandsEchoAckAndPrompt) {
  EXPECT_EQ(Exchange("SB\r"), "SB\r\n\x06\r\n>");
  Make("lf=0");
  EXPECT_EQ(Exchange("SB\r"), "SB\r\x06\r>");
}

TEST_F(RepliesTest, QueriesAnswerInTheValueLayout) {
  const ReplyCase cases[] = {
      {"CA", Value("Analog output disabled")},
      {"CL", Value("Line feeds enabled")},
      {"CF", Value("Fast mode disabled")},
      {"ST", Value("Temperature compensation disabled")},
      {"SP", Value("Peak collection disabled")},
      {"SM", Value("Sensor monitoring disabled")},
      {"SF", Value("100")},
      {"SA", Value("Averaging off")},
      {"FC", Value("2")},
      {"ZC", Value("")},
      {"TF", Value("0) BASE, 0, 0, 0, 0, 0, 0, SN FT12345")},
      {"dg", Value("Number = 6\r\nOutput = calibrated")},
      {"MD", Value("No monitor conditions")},
      {"DN", Value("FT12345")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string echo = Echo(c.line);
    EXPECT_EQ(Exchange(std::string(c.line) + "\r"), echo + c.reply);
  }
}

TEST_F(RepliesTest, SettingsChangeWhatQueriesReport) {
  // Rows depend on the ones before: a query reports what an earlier row set. SF0 is accepted but
  // reads back as 1. ZC entries come back with a closing semicolon, and ZC without a number reads
  // entry 0. CL0 has to stay at the end, since it drops the line feeds from its own reply and from
  // what follows.
  const ReplyCase cases[] = {
      {"CA1", Plain()},
      {"CA", Value("Analog output enabled")},
      {"CF2", Plain()},
      {"CF", Value("Fast mode 2")},
      {"ST1", Plain()},
      {"ST", Value("Temperature compensation enabled")},
      {"SP1", Plain()},
      {"SP", Value("Peak collection enabled")},
      {"SF250", Plain()},
      {"SF", Value("250")},
      {"SF0", Plain()},
      {"SF", Value("1")},  // the controller runs at its slowest rate
      {"SA16", Plain()},
      {"SA", Value("Averaging = 16")},
      {"FC7", Plain()},
      {"FC", Value("7")},
      {"ZC0,\"SB;CV3F\"", Plain()},
      {"ZC", Value("SB;CV3F;")},
      {"ZC3,\"SU\"", Plain()},
      {"ZC3", Value("SU;")},
      {"CL0", "\x06\r>"s},
      {"CL", "\x06Line feeds disabled\r\x06\r>"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Taken before the exchange, because a line such as CL0 changes the line ends while it is
    // carried out.
    std::string echo = Echo(c.line);
    EXPECT_EQ(Exchange(std::string(c.line) + "\r"), echo + c.reply);
  }
}

TEST_F(RepliesTest, RefusalsInTheAsciiAndTheBinaryForm) {
  // The literals are split after \x15 because a hex escape takes in every hex digit that follows,
  // and the E of E101 is one.
  const ReplyCase ascii[] = {
      {"XY",
       "\x15"
       "E101 Unknown command\r\n>"s},
      {"CDQ",
       "\x15"
       "E102 Invalid argument\r\n>"s},
      {"CVZZ",
       "\x15"
       "E102 Invalid argument\r\n>"s},
      {"QSX",
       "\x15"
       "E102 Invalid argument\r\n>"s},
      {"QC",
       "\x15"
       "E103 Command locked\r\n>"s},
      {"TF4",
       "\x15"
       "E104 Tool frame not defined\r\n>"s},
      {"TD0",
       "\x15"
       "E102 The base frame cannot be deleted\r\n>"s},
  };
  for (const auto& c : ascii) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Exchange(std::string(c.line) + "\r"), std::string(c.line) + "\r\n" + c.reply);
  }
  Exchange("CDB\r");
  // In binary the number travels as two bytes, high byte first: 00 65 hex is 101. The echo ends in
  // a bare CR, while the refusal still ends in CR LF.
  EXPECT_EQ(Exchange("XY\r"),
            "XY\r\x15"
            "E\x00\x65 Unknown command\r\n>"s);
}

TEST_F(RepliesTest, DataFormatAndAxisCommands) {
  const char* accepted[] = {"CDA", "CD A", "CDB",  "cdb",  "CDE", "CDU", "CDH",
                            "CDD", "CDR",  "CV3F", "CVff", "CV",  "CV0"};
  for (const char* line : accepted) {
    SCOPED_TRACE(line);
    std::string echo = Echo(line);
    EXPECT_EQ(Exchange(std::string(line) + "\r"), echo + Plain());
  }
  // The state is what the last line of each kind left: no CDA follows CDB, CDR comes after the
  // other data types, and CV0 clears the mask.
  EXPECT_TRUE(model->State().binary);
  EXPECT_EQ(model->State().dataType, 2);
  EXPECT_EQ(model->State().axisMask, 0);
  EXPECT_EQ(Exchange("CV1FF\r"),
            "CV1FF\r\x15"
            "E\x00\x66 Invalid argument\r\n>"s);
  // 1FF does not fit the mask, and a refused line must leave the old value rather than store the
  // low byte FF.
  EXPECT_EQ(model->State().axisMask, 0);
}

TEST_F(RepliesTest, BinaryValuesAreTwoBytesAndASpace) {
  Exchange("SF300\r");
  Exchange("SA8\r");
  Exchange("CDB\r");
  // 300 is 01 2C hex. These literals need the s suffix, since a plain C string would end at the
  // first zero byte. TF below sends its frame number as one byte but the frame's values as two
  // each.
  EXPECT_EQ(Exchange("SF\r"), "SF\r" + Value("\x01\x2c "s));
  EXPECT_EQ(Exchange("FC\r"), "FC\r" + Value("\x00\x02 "s));
  EXPECT_EQ(Exchange("SA\r"), "SA\r" + Value("Averaging =\x00\x08 "s));
  EXPECT_EQ(Exchange("TF\r"),
            "TF\r" + Value("\x00) BASE,\0\0,\0\0,\0\0,\0\0,\0\0,\0\0, SN FT12345"s));
}

TEST_F(RepliesTest, UnlockOpensProtectedCommandsUntilRestart) {
  EXPECT_EQ(Exchange("DX\r"),
            "DX\r\n\x15"
            "E103 Command locked\r\n>"s);
  EXPECT_EQ(Exchange("kvm3158926\r"), "kvm3158926\r\n" + Plain());
  EXPECT_EQ(Exchange("DX\r"), "DX\r\n" + Value("FC=40,TC=1000,FU=N,TU=N-m,DU=m"));
  EXPECT_EQ(Exchange("TT\r"), "TT\r\n" + Value("FT12345"));
  Restart();
  EXPECT_FALSE(model->State().unlocked);
  EXPECT_EQ(Exchange("TT\r"),
            "TT\r\n\x15"
            "E103 Command locked\r\n>"s);
}

TEST_F(RepliesTest, OlderFirmwareHasNoTextCalibrationCommands) {
  Make("firmware=5.20");
  // Unlocked first, so that E101 shows the command to be unknown; with the lock closed, newer
  // firmware answers E103.
  Unlock();
  EXPECT_EQ(Exchange("DX\r"),
            "DX\r\n\x15"
            "E101 Unknown command\r\n>"s);
  EXPECT_EQ(Exchange("TT\r"),
            "TT\r\n\x15"
            "E101 Unknown command\r\n>"s);
}

TEST_F(RepliesTest, DxStoresTheRecordOfTheActiveFrameWithItsChecksum) {
  // Storing works before Unlock, while reading the record back needs it. 50.5 returns with three
  // decimals.
  EXPECT_EQ(Exchange("DX FC=1000,TC=50.5,FU=lbf,TU=lbf-in,DU=in\r"),
            "DX FC=1000,TC=50.5,FU=lbf,TU=lbf-in,DU=in\r\n" + Plain());
  Unlock();
  EXPECT_EQ(Exchange("DX\r"), "DX\r\n" + Value("FC=1000,TC=50.500,FU=lbf,TU=lbf-in,DU=in"));
  const auto& record = model->State().run.frames[0].calInfo;
  unsigned sum = 0;
  // The last of the 37 bytes is the low byte of the sum of the 36 before it.
  for (int i = 0; i < 36; ++i) sum += record[static_cast<std::size_t>(i)];
  EXPECT_EQ(record[36], sum % 256);
  EXPECT_EQ(Exchange("DX FU=toolong\r"),
            "DX FU=toolong\r\n\x15"
            "E102 Invalid argument\r\n>"s);
}

TEST_F(RepliesTest, DsDumpAsciiLines) {
  std::string expected =
      "Fscalar = 4096  Tscalar = 4096\r\n"
      "Fcounts = 40  Tcounts = 1000\r\n"
      "Frated = 580  Trated = 20\r\n"
      "Btemp = 2048  Gtemp = 2048\r\n"
      "Axis   Bias  Slope   Gain  Slope\r\n"
      "  0      0     -3      0     10\r\n"
      "  1      0      5      0     10\r\n"
      "  2      0      0      0     10\r\n"
      "  3      0     12      0     10\r\n"
      "  4      0     -7      0     10\r\n"
      "  5      0      2      0     10";
  EXPECT_EQ(Exchange("DS\r"), "DS\r\n" + Value(expected));
}

TEST_F(RepliesTest, DsSettingsNeedTheUnlockCode) {
  EXPECT_EQ(Exchange("DSfr,600\r"),
            "DSfr,600\r\n\x15"
            "E103 Command locked\r\n>"s);
  Unlock();
  const char* lines[] = {"DSfs,4096", "DSts,2048",  "DSfc,41",   "DStc,999",
                         "DSfr,600",  "DStr,25",    "DSbt,2000", "DSgt,2001",
                         "DSbv,0,0",  "DSbs,1,-40", "DSgv,2,0",  "DSgs,3,77"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    std::string echo = Echo(line);
    EXPECT_EQ(Exchange(std::string(line) + "\r"), echo + Plain());
  }
  const FrameCalibration& cal = model->State().run.frames[0].calibration;
  EXPECT_EQ(cal.fscalar, 4096);
  EXPECT_EQ(cal.tscalar, 2048);
  EXPECT_EQ(cal.fcounts, 41);
  EXPECT_EQ(cal.tcounts, 999);
  EXPECT_EQ(cal.frated, 600);
  EXPECT_EQ(cal.trated, 25);
  EXPECT_EQ(cal.btemp, 2000);
  EXPECT_EQ(cal.gtemp, 2001);
  // Slopes take an axis before the value, counted from 0 to 5, and may be negative; axis 6 is
  // refused below.
  EXPECT_EQ(cal.biasSlope[1], -40);
  EXPECT_EQ(cal.gainSlope[3], 77);
  EXPECT_EQ(Exchange("DSxx,1\r"),
            "DSxx,1\r\n\x15"
            "E102 Invalid argument\r\n>"s);
  EXPECT_EQ(Exchange("DSbs,6,1\r"),
            "DSbs,6,1\r\n\x15"
            "E102 Invalid argument\r\n>"s);
}

TEST_F(RepliesTest, MatrixDumpAsciiAndBinaryWithDoubledNak) {
  auto& matrix = model->EditState().run.frames[0].calibration.matrix;
  // Zeroed first, so that the four values set below are the only others in the dump. Each printed
  // line joins two rows of eight values, so the -1 of row 1, column 7 ends the first line as FFFF.
  for (auto& row : matrix) row.fill(0);
  matrix[0][0] = 0x1234;
  matrix[1][7] = -1;
  matrix[2][1] = 0x1506;  // a NAK byte, then an ACK byte
  matrix[5][7] = 0x0D15;
  Unlock();
  std::string zeros4 = "0000 0000 0000 0000";
  std::string ascii = "Fx, Fy: 1234 0000 0000 0000 0000 0000 0000 0000 " + zeros4 + " " +
                      "0000 0000 0000 FFFF\r\n" +
                      "Fz, Tx: 0000 1506 0000 0000 0000 0000 0000 0000 " + zeros4 + " " + zeros4 +
                      "\r\n" + "Ty, Tz: " + zeros4 + " " + zeros4 + " " + zeros4 +
                      " 0000 0000 0000 0D15";
  EXPECT_EQ(Exchange("QC\r"), "QC\r\n" + Value(ascii));

  Exchange("CDB\r");
  // A NAK byte among the values is sent twice, which tells it from the single NAK of a refusal;
  // the ACK byte 06 and the CR byte 0D travel once.
  std::string binary = Exchange("QC\r");
  // Line 1 starts with the label, a colon and two fillers; each value is high, filler, low.
  ASSERT_EQ(binary.substr(0, 16),
            "QC\r\x06"
            "Fx, Fy:  \x12 \x34"s);
  // The NAK high byte of row 2, column 1 travels twice.
  EXPECT_NE(binary.find(" \x15\x15 \x06 "s), std::string::npos);
  // The last value of a line is followed by a space before the line ends.
  EXPECT_NE(binary.find("\x0d \x15\x15  \r\n\x06"s), std::string::npos);
}

TEST_F(RepliesTest, PeaksInAsciiAndBinary) {
  // Set before SP1, so that the default load never enters the peaks.
  model->SetLoad({2, 0, 0, 0, 0, 0});
  Exchange("SP1\r");
  Collect(0.1);
  model->SetLoad({-1, 0, 0.5, 0, 0, 0.003});
  Collect(0.1);
  // At 40 counts per N, 2 N and -1 N give 80 and -40 on FX, and 0.5 N gives 20 on FZ. The minimum
  // of FZ stays 0, from the first load.
  EXPECT_EQ(Exchange("QP\r"), "QP\r\n" + Value("Min,-40,0,0,0,0,0,\r\nMax,80,0,20,0,0,3,"));
  // SC starts the peaks afresh from the present load, so Min and Max then agree; -40 is FF D8.
  EXPECT_EQ(Exchange("SC\r"), "SC\r\n" + Plain());
  Exchange("CDB\r");
  EXPECT_EQ(Exchange("QP\r"), "QP\r" + Value("Min,\xff\xd8,\0\0,\0\x14,\0\0,\0\0,\0\x03,\r\n"
                                             "Max,\xff\xd8,\0\0,\0\x14,\0\0,\0\0,\0\x03,"s));
}

TEST_F(RepliesTest, BiasStack) {
  EXPECT_EQ(Exchange("SB\r"), "SB\r\n" + Plain());
  EXPECT_EQ(model->CountsAt(now), (std::array<std::int32_t, 6>{0, 0, 0, 0, 0, 0}));
  model->SetLoad({2, 0, 0, 0, 0, 0});
  // SB stored the 60 counts of the first load as bias, so the new load of 80 reads 20 until SU
  // takes that entry off again.
  EXPECT_EQ(model->CountsAt(now)[0], 80 - 60);
  EXPECT_EQ(Exchange("SU\r"), "SU\r\n" + Plain());
  EXPECT_EQ(model->CountsAt(now)[0], 80);
  // SU has left the stack empty, so these eight fill it and the ninth is refused.
  for (int i = 0; i < 8; ++i) Exchange("SB\r");
  EXPECT_EQ(Exchange("SB\r"),
            "SB\r\n\x15"
            "E105 Bias stack full\r\n>"s);
  EXPECT_EQ(Exchange("SZ\r"), "SZ\r\n" + Plain());
  EXPECT_TRUE(model->State().biases.empty());
}

TEST_F(RepliesTest, ToolFramesCreateSelectDelete) {
  // Angles are in tenths of a degree, so 900 is a quarter turn. The offset of 150 along Z changes
  // torques but no forces, which is why the force counts below show the turn alone.
  EXPECT_EQ(Exchange("TC3, TOOL, 0, 0, 150, 0, 0, 900\r"),
            "TC3, TOOL, 0, 0, 150, 0, 0, 900\r\n" + Plain());
  EXPECT_EQ(Exchange("TF3\r"), "TF3\r\n" + Plain());
  EXPECT_EQ(Exchange("TF\r"), "TF\r\n" + Value("3) TOOL, 0, 0, 150, 0, 0, 900, SN FT12345"));
  // The frame copies the calibration information of the frame that was active.
  EXPECT_EQ(model->State().run.frames[3].calInfo, model->State().run.frames[0].calInfo);
  // 90 degrees about Z: FX of the tool frame is FY of the sensor, FY is -FX.
  auto counts = model->CountsAt(now);
  EXPECT_EQ(counts[0], -90);
  EXPECT_EQ(counts[1], -60);
  EXPECT_EQ(counts[2], 400);
  EXPECT_EQ(Exchange("TD3\r"), "TD3\r\n" + Plain());
  // Deleting the active frame makes the base frame active, so a frame is still selected.
  EXPECT_EQ(model->State().run.activeFrame, 0);
  EXPECT_EQ(Exchange("TD3\r"),
            "TD3\r\n\x15"
            "E104 Tool frame not defined\r\n>"s);
  EXPECT_EQ(Exchange("TC0, BAD, 0, 0, 0, 0, 0, 0\r"),
            "TC0, BAD, 0, 0, 0, 0, 0, 0\r\n\x15"
            "E102 Invalid argument\r\n>"s);
  EXPECT_EQ(Exchange("TC2, TWO WORDS, 0, 0, 0, 0, 0, 0\r"),
            "TC2, TWO WORDS, 0, 0, 0, 0, 0, 0\r\n\x15"
            "E102 Invalid argument\r\n>"s);
}

TEST_F(RepliesTest, RunAndPermanentMemory) {
  Exchange("SF500\r");
  EXPECT_EQ(Exchange("RS\r", 0.1), "RS\r\n");  // writing the memory takes a while
  EXPECT_EQ(Collect(0.2), Plain());
  // This 20 reaches the run-time memory only, so RL, and later a restart, bring back the stored
  // 500.
  Exchange("SF20\r");
  EXPECT_EQ(Exchange("RL\r", 0.1), "RL\r\n" + Plain());
  EXPECT_EQ(model->State().run.sampleFrequency, 500);
  Exchange("SF20\r");
  Restart();
  EXPECT_EQ(model->State().run.sampleFrequency, 500);
}

TEST_F(RepliesTest, EraseMonitorConditionsAsksFirst) {
  Make("monitor=fz>1000,monitor=tx<-5");
  EXPECT_EQ(Exchange("MD\r"), "MD\r\n" + Value("0: FZ>1000\r\n1: TX<-5"));
  // The question has no line end, and the next line is taken as its answer, not as a command. The
  // N uses the question up, so MD* is sent again before the Y.
  EXPECT_EQ(Exchange("MD*\r"), "MD*\r\nErase all monitor conditions (Y/N)?");
  EXPECT_EQ(Exchange("N\r"), "N\r\n" + Value("Nothing erased"));
  EXPECT_EQ(model->State().run.conditions.size(), 2u);
  Exchange("MD*\r");
  EXPECT_EQ(Exchange("Y\r"), "Y\r\n" + Value("All monitor conditions erased"));
  EXPECT_TRUE(model->State().run.conditions.empty());
}

TEST_F(RepliesTest, MemoryEditorReadsAndWritesTheCalibrationRecord) {
  Make("firmware=5.20");
  const auto& record = model->State().run.frames[0].calInfo;
  auto hex2 = [](unsigned v) {
    const char* d = "0123456789ABCDEF";
    // Holds for 0 to 255: A5 gives d[10] and d[5], while a larger value would index past the
    // sixteen digits.
    return std::string{d[v >> 4], d[v & 15]};
  };
  EXPECT_EQ(Exchange("EDDCE8\r"), "EDDCE8\r\n\x06\r\nDCE8: " + hex2(record[0]));
  EXPECT_EQ(Exchange("\r"), "\r\nDCE9: " + hex2(record[1]));
  // The slash opens a new value and two hex digits follow. CR then stores it and shows the same
  // address again; a CR with no value entered steps to the next address.
  EXPECT_EQ(Exchange("/"), "/");
  EXPECT_EQ(Exchange("A"), "A");
  EXPECT_EQ(Exchange("5"), "5");
  EXPECT_EQ(Exchange("\r"), "\r\nDCE9: A5");
  EXPECT_EQ(Exchange("\r"), "\r\nDCEA: " + hex2(record[2]));
  EXPECT_EQ(Exchange("q"), "q\r\n>");
  EXPECT_EQ(model->State().run.frames[0].calInfo[1], 0xA5);
  // The editor writes the non-volatile memory: the byte survives a restart.
  Restart();
  EXPECT_EQ(model->MemoryByte(0xDCE9), 0xA5);
  // Frame 2's record lives at DCE8 + 2 x 37 = DD32; an undefined frame reads as erased.
  EXPECT_EQ(Exchange("EDDD32\r"), "EDDD32\r\n\x06\r\nDD32: FF");
  EXPECT_EQ(Exchange("Q"), "Q\r\n>");
}

TEST_F(RepliesTest, DiagnosticGaugeOutputAndThermistor) {
  EXPECT_EQ(Exchange("dgn, 8\r"), "dgn, 8\r\n" + Plain());
  EXPECT_EQ(Exchange("dgo, 0\r"), "dgo, 0\r\n" + Plain());
  Exchange("CDD\r");
  std::string reply = Exchange("qr\r");
  // Fields are six characters and a comma, so the sixth starts 5 x 7 = 35 characters after the
  // first comma.
  std::string afterComma = reply.substr(reply.find(',') + 1);
  EXPECT_EQ(afterComma.substr(35, 6), "  2070");
  // Back to the number and output the controller starts with, which brings back the calibrated
  // counts.
  Exchange("dgn, 6\r");
  Exchange("dgo, 1\r");
  EXPECT_EQ(Exchange("qr\r"), "qr\r\n" + Value("0,    60,   -90,   400,   125,   -50,    20"));
}

TEST_F(RepliesTest, LineEditingForPeopleAtATerminal) {
  // Backspace removes the X and is echoed as backspace, space, backspace, so the line runs as SB.
  // A line of blanks is acknowledged like a plain command, and a line feed after the CR brings no
  // second reply.
  EXPECT_EQ(Exchange("SX\bB\r"), "SX\b \bB\r\n" + Plain());
  EXPECT_EQ(Exchange("  \r"), "  \r\n" + Plain());
  EXPECT_EQ(Exchange("SB\r\n"), "SB\r\n" + Plain());
}

}  // namespace
}  // namespace brellix::sim::testing
