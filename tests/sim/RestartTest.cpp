// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Ctrl-W: the banner, its variants, the start-up buffer and what a restart resets.

#include <string>

#include "SimFixture.h"

namespace brellix::sim::testing {
namespace {

using namespace std::string_literals;

// Sends Ctrl-W (0x17) to the simulated controller on virtual time and checks both the bytes that
// come back and the state that is left. Make replaces the model and sets the time to zero, so
// options and commands have to go in before the restart they are meant to affect. Restart collects
// half a second of output, which is longer than the banner takes. Each Collect moves the same
// clock on, so the waits within a test add up.
class RestartTest : public SimFixture {};

// The waits add up to 5, 15, 30 and 45 ms after the Ctrl-W, and each check sees just what became
// due since the one before. The last second shows that nothing follows the prompt.
TEST_F(RestartTest, BannerComesOverTensOfMillisecondsAndEndsWithThePrompt) {
  model->Receive("\x17", now);
  EXPECT_EQ(Collect(0.005), "");
  EXPECT_EQ(Collect(0.010), "\r\nForce/Torque Sensor Controller\r\n");
  EXPECT_EQ(Collect(0.015), "Version 6.01\r\n");
  EXPECT_EQ(Collect(0.015), ">");
  EXPECT_EQ(Collect(1.0), "");
}

TEST_F(RestartTest, BannerVariants) {
  struct Case {
    const char* options;
    std::string banner;
  };
  // In the CDB;CV3F case the echo of CV3F has a bare CR, because CDB has already switched to
  // binary records, while the replies keep CR LF. The literal is split after \x15 because the hex
  // escape would otherwise take in the E101 that follows.
  const Case cases[] = {
      {"firmware=5.20", "\r\nForce/Torque Sensor Controller\r\nVersion 5.20\r\n>"},
      {"firmware=6.01,loaded",
       "\r\nForce/Torque Sensor Controller\r\nVersion 6.01\r\nLoaded: 16-bit calibration "
       "matrix\r\n>"},
      {"lf=0", "\rForce/Torque Sensor Controller\rVersion 6.01\r>"},
      {"microcode-corrupt", "\x17"},
      {"startup=\"CDB;CV3F\"",
       "\r\nForce/Torque Sensor Controller\r\nVersion 6.01\r\n>"
       "CDB\r\n\x06\r\n>CV3F\r\x06\r\n>"},
      {"startup=XY",
       "\r\nForce/Torque Sensor Controller\r\nVersion 6.01\r\n>"
       "XY\r\n\x15"
       "E101 Unknown command\r\n>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Make(c.options);
    EXPECT_EQ(Restart(), c.banner);
  }
}

TEST_F(RestartTest, StartUpOutputLeavesWithThePrompt) {
  Make("startup=SB");
  model->Receive("\x17", now);
  Collect(0.0449);
  EXPECT_EQ(Collect(0.0001), ">SB\r\n\x06\r\n>");
}

TEST_F(RestartTest, StartUpBufferSetsTheDataFormat) {
  Make("startup=\"CDB;CDE;CV7\"");
  Restart();
  EXPECT_TRUE(model->State().binary);
  EXPECT_TRUE(model->State().checksum);
  EXPECT_EQ(model->State().axisMask, 7);
}

TEST_F(RestartTest, DataFormatGoesBackToItsDefaultsOtherSettingsStay) {
  // The half second covers RS, whose reply takes a quarter of a second.
  Exchange("CDB\rCDE\rCDH\rCV7\rSF300\rRS\r", 0.5);
  Exchange("KVM3158926\rSB\r");
  EXPECT_TRUE(model->State().unlocked);
  Restart();
  EXPECT_FALSE(model->State().binary);
  EXPECT_FALSE(model->State().checksum);
  EXPECT_EQ(model->State().dataType, 2);
  EXPECT_EQ(model->State().axisMask, 0x3F);
  EXPECT_FALSE(model->State().unlocked);
  EXPECT_TRUE(model->State().biases.empty());
  EXPECT_EQ(model->State().run.sampleFrequency, 300);
}

TEST_F(RestartTest, StartUpStreamRunsUntilCtrlT) {
  Make("startup=\"CV1;QS\"");
  std::string out = Restart();
  EXPECT_NE(out.find(">CV1\r\n\x06\r\n>QS\r\n\x06\r\n0,    60\r\n0,    60\r\n"), std::string::npos);
  EXPECT_TRUE(model->State().streaming);
  // Records may still precede the prompt here, so only the last character is compared.
  std::string tail = Exchange("\x14", 0.0015);
  EXPECT_EQ(tail.back(), '>');
  EXPECT_EQ(Collect(1.0), "");
}

TEST_F(RestartTest, NvramCorruptionWaitsForYThenForgetsTheCalibration) {
  Make("nvram-corrupt");
  EXPECT_EQ(Restart(),
            "\r\nForce/Torque Sensor Controller\r\nVersion 6.01\r\n!! NVRAM corrupted !!\r\n"
            "Reinitialize memory (Y)? ");
  EXPECT_EQ(Exchange("SB\r", 1.0), "");  // nothing but Y goes on
  EXPECT_EQ(Exchange("Y", 0.1), "Y\r\nMemory reinitialized\r\n>");
  EXPECT_EQ(model->MemoryByte(0xDCE8), 0xFF);
  EXPECT_EQ(model->CountsAt(now), (std::array<std::int32_t, 6>{}));
  // A second restart gives the plain banner: the Y has cleared the corruption in this model.
  EXPECT_EQ(Restart(), "\r\nForce/Torque Sensor Controller\r\nVersion 6.01\r\n>");
}

TEST_F(RestartTest, BootLoaderAnswersOnlyACarriageReturnAndARestart) {
  Make("microcode-corrupt");
  EXPECT_EQ(Exchange("SB\r\x14", 1.0), "\r");
  EXPECT_EQ(Exchange("\x17", 1.0), "\x17");
}

TEST_F(RestartTest, InputDuringTheBannerIsAnsweredAfterThePrompt) {
  model->Receive("\x17", now);
  EXPECT_EQ(Exchange("SB\r", 0.1),
            "\r\nForce/Torque Sensor Controller\r\nVersion 6.01\r\n>SB\r\n\x06\r\n>");
}

TEST_F(RestartTest, MonitorConditionFloodsFromStartUpUntilSm0) {
  Make("monitoring,monitor=fz>100");
  std::string out = Restart();
  std::string report =
      "\x15"
      "E110 Monitor condition 0: FZ>100\r\n>";
  EXPECT_NE(out.find(">" + report + report), std::string::npos);
  std::string more = Collect(0.5);
  // A report is 36 bytes, so ten in half a second means one every 50 ms.
  EXPECT_EQ(more.size(), 10 * report.size());
  Exchange("SM0\r");
  EXPECT_EQ(Collect(1.0), "");
  Make("monitoring,monitor=fz>100");
  Restart();
  Exchange("CDB\r", 0.04);
  // The window is as long as the gap between reports. In binary mode the error number is two
  // bytes, 0x00 0x6E for 110, and the s suffix keeps the zero byte in the literal.
  std::string binary = Collect(0.05);
  EXPECT_NE(binary.find("\x15"
                        "E\x00\x6e Monitor condition 0: FZ>100\r\n>"s),
            std::string::npos);
}

}  // namespace
}  // namespace brellix::sim::testing
