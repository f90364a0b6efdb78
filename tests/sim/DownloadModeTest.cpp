// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The simulated controller's matrix download and the dumps that show what it stored, on exact
// bytes and virtual time.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>

#include "SimFixture.h"

namespace brellix::sim::testing {
namespace {

const std::string kAckByte(1, kAck);

// A download has a fixed order: Start sends the command, one frame byte is echoed and needs no
// ACK, then each data byte goes through Byte, which sends it and then the ACK for its echo. Leave
// an ACK out and the next data byte lands where the ACK belongs, which aborts the download.
class DownloadMode : public SimFixture {
 protected:
  // Sends "DT" or "DF" after the unlock code; returns the answer.
  std::string Start(const std::string& command) {
    Unlock();
    return Exchange(command + "\r");
  }

  // One data byte and its acknowledgement; returns the echo.
  std::string Byte(std::uint8_t b) {
    std::string echo = Exchange(std::string(1, static_cast<char>(b)));
    std::string afterAck = Exchange(kAckByte);
    // Overwritten on each call, so after SendAll it holds what followed the final ACK.
    last = afterAck;
    return echo;
  }

  // The whole matrix and transform after the frame byte: `entry(row, col)` gives the bytes of
  // one entry; rows 6 and 7 and the transform are zeros.
  void SendAll(bool floating, const std::function<std::string(int, int)>& entry) {
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        const std::string bytes = row < 6 ? entry(row, col) : std::string(floating ? 4 : 2, '\0');
        for (char b : bytes) {
          ASSERT_EQ(Byte(static_cast<std::uint8_t>(b)), std::string(1, b)) << row << "," << col;
        }
      }
    }
    for (int i = 0; i < 12; ++i) ASSERT_EQ(Byte(0), std::string(1, '\0'));
  }

  std::string last;  // what followed the last acknowledgement
};

// High byte first. The cast to unsigned precedes the shift so that negative values split by their
// bits: 397 is 018D and goes as 01 8D, -7 is FFF9 and goes as FF F9.
std::string Word(std::int16_t v) {
  auto u = static_cast<std::uint16_t>(v);
  return {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
}

// The bits of the float, highest byte first: 1.5 goes as 3F C0 00 00.
std::string Single(float v) {
  auto u = std::bit_cast<std::uint32_t>(v);
  return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
          static_cast<char>(u)};
}

TEST_F(DownloadMode, AnIntegerMatrixIsEchoedByteByByteAndStored) {
  Restart();
  EXPECT_EQ(Start("DT"), Echo("DT") + kAckByte) << "ACK alone: bytes come next";
  EXPECT_EQ(Exchange(std::string(1, '\x02')), std::string(1, '\x02')) << "the tool frame byte";
  std::string afterFirst;
  SendAll(false,
          [&](int row, int col) { return Word(static_cast<std::int16_t>(row * 100 - col)); });
  EXPECT_EQ(last, "") << "nothing before the last acknowledgement's moment has passed";
  EXPECT_EQ(Collect(0.1), "\r\n>");
  // The frame byte 02 chose this frame. The download carries no name, so FRAME2 is the
  // controller's own choice.
  const ToolFrame& frame = model->State().run.frames[2];
  EXPECT_TRUE(frame.defined);
  EXPECT_EQ(frame.name, "FRAME2");
  EXPECT_FALSE(frame.calibration.floatEncoding);
  EXPECT_EQ(frame.calibration.matrix[4][3], 397);
  EXPECT_EQ(frame.calibration.matrix[0][7], -7);
  EXPECT_FALSE(model->State().run.matrix16);
  // Commands are lines again.
  EXPECT_EQ(Exchange("TF 2\r"), Echo("TF 2") + Plain());
}

TEST_F(DownloadMode, ASinglePrecisionMatrixShowsScaledInTheMatrixDump) {
  Restart();
  EXPECT_EQ(Start("DF"), Echo("DF") + kAckByte);
  Exchange(std::string(1, '\0'));
  SendAll(true, [](int row, int col) { return Single(row == col ? 1.5f : -0.25f); });
  Collect(0.1);
  EXPECT_TRUE(model->State().run.matrix16) << "the next banner says Loaded:";
  // DSfs sets the scalar that the dump multiplies by: 1.5 x 8192 = 12288 = 3000 hex on the
  // diagonal, -0.25 x 8192 = -2048 = F800 beside it. DSfs and QC both need the unlock that Start
  // has sent.
  Exchange("DSfs,8192\r");
  std::string qc = Exchange("QC\r");
  EXPECT_NE(qc.find("Fx, Fy: 3000 F800 F800"), std::string::npos) << qc;  // 12288, -2048
}

TEST_F(DownloadMode, TheDownloadIsRefusedLockedOnOlderFirmwareOrFromTheStartUpBuffer) {
  Restart();
  EXPECT_EQ(Exchange("DT\r"), Echo("DT") +
                                  "\x15"
                                  "E103 Command locked\r\n>");
  Make("firmware=5.20");
  Restart();
  // With the code given, the refusal comes from the firmware version and not from the lock.
  Unlock();
  EXPECT_EQ(Exchange("DF\r"), Echo("DF") +
                                  "\x15"
                                  "E101 Unknown command\r\n>");
  Make("startup=DT");
  std::string banner = Restart();
  EXPECT_NE(banner.find("E102 Not allowed in the start-up buffer"), std::string::npos) << banner;
}

TEST_F(DownloadMode, AnythingButAnAcknowledgementEndsTheDownload) {
  Restart();
  Start("DT");
  Exchange(std::string(1, '\0'));
  // 40 is taken as the first matrix byte and echoed; from then on the controller waits for an ACK,
  // so 41 is not read as data.
  EXPECT_EQ(Exchange("\x40"), "\x40");
  EXPECT_EQ(Exchange("\x41"),
            "\x15"
            "E106 Download aborted\r\n>")
      << "a byte where ACK belongs";
  EXPECT_EQ(Exchange("TF\r").substr(0, 4), Echo("TF")) << "back to command lines";
}

TEST_F(DownloadMode, EveryByteIsData) {
  Restart();
  Start("DT");
  // The restart and record characters are bytes of the frame and the matrix here.
  EXPECT_EQ(Exchange("\x17"), "\x17");
  EXPECT_EQ(Exchange("\x17"), "\x17");
  Exchange(kAckByte);
  EXPECT_EQ(Exchange("\x14"), "\x14");
}

TEST_F(DownloadMode, TheFaultsOfADownload) {
  // Bytes count from 1 with the frame byte, and ACKs are not counted: 12 is byte 2, 34 byte 3, 56
  // byte 4 and 78 byte 5.
  Make("download-wrong-byte=2,download-nak-byte=5");
  Restart();
  Start("DT");
  Exchange(std::string(1, '\0'));  // byte 1: the frame
  EXPECT_EQ(Byte(0x12), "\x12") << "byte 2 is echoed right";
  EXPECT_EQ(Byte(0x34), "\x34");
  EXPECT_EQ(Byte(0x56), "\x56");
  EXPECT_EQ(Exchange("\x78"),
            "\x15"
            "E106 Download aborted\r\n>")
      << "byte 5 is refused";

  Make("download-silent-byte=3");
  Restart();
  Start("DT");
  Exchange(std::string(1, '\0'));
  EXPECT_EQ(Byte(0x12), "\x12");
  EXPECT_EQ(Exchange("\x34"), "") << "byte 3: silence";
  EXPECT_EQ(Exchange("\x17", 1.0), "") << "for good";
}

// The download's faults have one form with the line's (fault=KIND, fault-in=download), which
// a transport may also set and clear while it serves: each gives the bytes of its older option.
TEST_F(DownloadMode, EverySpellingOfADownloadFaultGivesTheSameBytes) {
  // The frame byte, then a whole integer download of entries 0x0102, each byte acknowledged:
  // what arrives, and the first entry stored.
  auto run = [&](const std::string& options, const std::function<void()>& prepare) {
    Make(options);
    if (prepare) prepare();
    Restart();
    Start("DT");
    std::string arrived = Exchange(std::string(1, '\0'));
    for (int i = 0; i < 8 * 8 * 2 + 6 * 2; ++i) {
      arrived += Exchange(i % 2 == 0 ? "\x01" : "\x02");
      arrived += Exchange(kAckByte);
    }
    arrived += Collect(0.1);
    return arrived + "|" + std::to_string(model->State().run.frames[0].calibration.matrix[0][0]);
  };
  const struct {
    std::string older;
    std::string general;
    LineFault fault;
  } cases[] = {
      {"download-nak-byte=4",
       "fault=nak,fault-in=download,fault-at=4",
       {FaultKind::kNakForAck, "", 1, 4, FaultPhase::kDownload}},
      {"download-silent-byte=3",
       "fault=silence,fault-in=download,fault-at=3",
       {FaultKind::kSilence, "", 1, 3, FaultPhase::kDownload}},
      {"download-wrong-byte=2",
       "fault=wrong-byte,fault-at=2,fault-in=download",
       {FaultKind::kWrongByte, "", 1, 2, FaultPhase::kDownload}},
  };
  const std::string sound = run("", nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.older);
    const std::string older = run(c.older, nullptr);
    EXPECT_NE(older, sound);
    EXPECT_EQ(run(c.general, nullptr), older);
    EXPECT_EQ(run("", [&] { model->SetFault(c.fault); }), older);
    // Cleared before the download, the download is sound.
    EXPECT_EQ(run("",
                  [&] {
                    model->SetFault(c.fault);
                    model->ClearFault();
                  }),
              sound);
  }
  // Cleared after it struck, a controller the fault silenced answers again.
  run("", [&] { model->SetFault(cases[1].fault); });
  EXPECT_EQ(Exchange("\x01"), "");
  model->ClearFault();
  EXPECT_EQ(Exchange("\x01"), "\x01");
}

TEST_F(DownloadMode, AWrongByteIsStoredWithItsTopBitFlipped) {
  Make("download-wrong-byte=3");
  Restart();
  Start("DT");
  Exchange(std::string(1, '\0'));
  SendAll(false, [](int, int) { return Word(0x0102); });
  Collect(0.1);
  // Byte 2 is the high half of entry (0, 0) and byte 3 its low half: 02 with the top bit flipped
  // is 82, so 0102 becomes 0182. The next entry shows that the fault strikes once.
  EXPECT_EQ(model->State().run.frames[0].calibration.matrix[0][0], 0x0182);
  EXPECT_EQ(model->State().run.frames[0].calibration.matrix[0][1], 0x0102);
}

TEST_F(DownloadMode, TheRatedLoadsOfA16BitMatrixShowInWholeCounts) {
  Restart();
  Unlock();
  for (const char* line : {"DSfr,580\r", "DSfc,40\r", "DX FC=40.500,TC=1000,FU=N,TU=N-m,DU=m\r"}) {
    Exchange(line);
  }
  EXPECT_NE(Exchange("DS\r").find("Frated = 580  "), std::string::npos) << "a 12-bit matrix";
  // Sets the flag that a DF download sets, without sending a matrix. 587.25 then shows as 587,
  // where the 12-bit matrix showed the stored 580.
  model->EditState().run.matrix16 = true;
  // 580 x 40.5 / 40, truncated.
  EXPECT_NE(Exchange("DS\r").find("Frated = 587  "), std::string::npos);
}

}  // namespace
}  // namespace brellix::sim::testing
