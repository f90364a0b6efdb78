// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Tool frame transforms on exact bytes: the active frame's transform in the calibration's units,
// and a new frame created with the active frame's calibration information.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "ConfigFixture.h"
#include "brellix/ErrorNumbers.h"

namespace brellix::testing {
namespace {

// Gives the controller known calibration counts up front, so the conversions need no query of
// their own and a test sees only the frame commands. A translation step is counts per force /
// counts per torque / 100, and a rotation step is 0.1 whatever the counts are.
class ToolFrameTransforms : public ConfigFixture {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because Counts works on the controller.
    ConfigFixture::SetUp();
    Counts(1000, 1000);  // a translation step of 0.01
  }
  // The calibration information as if read after a restart: counts per force and per torque.
  void Counts(double countsPerForce, double countsPerTorque) {
    ConfigInternals::SetGenerationKnown(*controller);
    ConfigInternals::SetCalInfo(*controller,
                                {countsPerForce, countsPerTorque, 0, 0, "FT1234", "N", "N-m", "m"});
  }

  // What creating a frame sends after its "TC" line on a newer controller whose frame 0 is
  // active: the active frame's record read, then stored for the new frame with that frame
  // selected, then the run-time memory saved.
  void ExpectCopyTo(int frame) {
    ConfigInternals::SetSupports16Bit(*controller, 1);
    // With the active frame already cached, no query for it is expected. It is also the frame that
    // "TF0" selects again after the copy.
    ConfigInternals::ActiveFrameCache(*controller).Set(0);
    CalInfoScript s;
    ExpectRecordRead(s);
    ExpectMonitoringQuery(false);
    ExpectPlain("SM0");
    ExpectPlain("CDA");
    ExpectPlain("TF" + std::to_string(frame));
    // These values come from the scripted record of the active frame and not from Counts, which
    // sets other numbers. The copy must use what the controller reports.
    ExpectPlain("DX FC=1000.500,TC=50,FU=N,TU=N-m,DU=m");
    ExpectPlain("TF0");
    ExpectPlain("RS");
    ExpectPlain("CDA");
    ExpectPlain("SM0");
    ExpectPlain("RS");
  }
};

TEST_F(ToolFrameTransforms, TheTransformIsReadOnceAndScaledEachTime) {
  ExpectValue("TF", "3) TOOL, 0, -25, 150, 0, 0, 900, SN FT1234");
  // Filled with -1 so that the zeros expected below prove that the elements were written.
  std::vector<double> data(6, -1.0);
  controller->ToolFrameData(data);
  EXPECT_EQ(data, (std::vector<double>{0, -0.25, 1.5, 0, 0, 90}));
  // A second call rescales the cached values: other counts, no "TF".
  Counts(2000, 1000);
  controller->ToolFrameData(data);
  // The step is now 2000 / 1000 / 100 = 0.02, so -25 becomes -0.5 and 150 becomes 3. The rotation
  // of 900 stays 90.
  EXPECT_EQ(data, (std::vector<double>{0, -0.5, 3, 0, 0, 90}));
  EXPECT_EQ(port->Written(), "TF" + CR);
}

TEST_F(ToolFrameTransforms, TheSixthValueMayEndTheLine) {
  // Without a comma after the sixth value the field runs to the end of the line.
  const struct {
    std::string name;
    std::string value;
  } cases[] = {
      {"nothing after the sixth value", "Frame(0) DEFAULT, 25, -50, 150, 900, -450, 5"},
      {"the serial on a line of its own", "0) DEFAULT, 25, -50, 150, 900, -450, 5\r\nSN FT12345"},
      {"a comma after it, then the serial", "0) DEFAULT, 25, -50, 150, 900, -450, 5, SN FT12345"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Counts(40, 1000);
    ExpectValue("TF", c.value);
    std::array<double, 6> data{};
    controller->ToolFrameData(data);
    EXPECT_EQ(data, (std::array<double, 6>{25 * 0.0004, -50 * 0.0004, 150 * 0.0004, 90, -45, 0.5}));
  }
}

TEST_F(ToolFrameTransforms, BinaryRecordsCarryEachValueAsTwoBytes) {
  ConfigInternals::SetDataMode(*controller, 1);
  std::string value("\x03) TOOL,", 8);
  // 0x0515 has the NAK code 0x15 as its low byte, so a reader that looks for control characters
  // inside the values would go wrong on it.
  for (std::int16_t v : {0, -150, 150, 0, 0x0515, 900}) {
    // High byte first. Going through the unsigned type keeps the bit pattern of negative values:
    // -150 is 0xFF6A and is sent as FF 6A.
    value += static_cast<char>(static_cast<std::uint16_t>(v) >> 8);
    value += static_cast<char>(v & 0xFF);
    value += ",";
  }
  ExpectValue("TF", value + " SN FT1234");
  std::array<double, 6> data{};
  controller->ToolFrameData(data);
  EXPECT_EQ(data, (std::array<double, 6>{0, -1.5, 1.5, 0, 0x0515 * 0.1, 90}));
}

TEST_F(ToolFrameTransforms, FewerThanSixElementsFailAfterTheTransformWasRead) {
  ExpectValue("TF", "3) TOOL, 1, 2, 3, 4, 5, 6, SN FT1234");
  std::vector<double> five(5);
  EXPECT_EQ(ErrorOf([&] { controller->ToolFrameData(five); }).Number(),
            automation::runtime::kSubscriptOutOfRange);
  // The size is checked after the reply was cached, so the failed call still saves the next one
  // its "TF". That is why a single "TF" is expected at the end.
  EXPECT_TRUE(ConfigInternals::ToolFrameDataKnown(*controller));
  // Seven are fine: the seventh is left alone.
  std::vector<double> seven(7, 42);
  controller->ToolFrameData(seven);
  // The comparison is exact: 6 * 0.1 in double arithmetic is 0.6000000000000001, not 0.6.
  EXPECT_EQ(seven, (std::vector<double>{0.01, 0.02, 0.03, 0.4, 0.5, 0.6000000000000001, 42}));
  EXPECT_EQ(port->Written(), "TF" + CR);
}

TEST_F(ToolFrameTransforms, AReplyWithoutSixValuesIsRefusedAndNothingCached) {
  const struct {
    std::string name;
    std::int32_t dataMode;
    std::string value;
  } cases[] = {
      {"no comma", 0, "3) TOOL"},
      {"five values", 0, "3) TOOL, 1, 2, 3, 4, 5 SN FT1234"},
      // The serial beside the sixth value would read as its digits: 512345.
      {"words beside the last value", 0, "3) TOOL, 1, 2, 3, 4, 5, 6 SN 12345"},
      {"binary, cut short", 1, std::string("\x03) TOOL,\x00\x01,\x00\x02,", 14)},
  };
  for (const auto& c : cases) {
    Fresh();
    Counts(1000, 1000);
    ConfigInternals::SetDataMode(*controller, c.dataMode);
    ExpectValue("TF", c.value);
    std::array<double, 6> data{};
    EXPECT_EQ(ErrorOf([&] { controller->ToolFrameData(data); }).Number(),
              automation::runtime::kTypeMismatch)
        << c.name;
    EXPECT_FALSE(ConfigInternals::ToolFrameDataKnown(*controller)) << c.name;
  }
}

TEST_F(ToolFrameTransforms, CountsOfZeroFailTheConversion) {
  // Counts per torque is the divisor of the translation step, so both directions fail, even for a
  // frame whose values are all 0.
  Counts(1000, 0);
  std::array<double, 6> data{};
  EXPECT_EQ(ErrorOf([&] { controller->ToolFrameData(data); }).Number(),
            automation::runtime::kDivisionByZero);
  EXPECT_EQ(ErrorOf([&] { controller->CreateToolTransform(3, "TOOL", 0, 0, 0, 0, 0, 0); }).Number(),
            automation::runtime::kDivisionByZero);
  // Counts per force of 0 make every translation step 0: no frame can be given a translation.
  Counts(0, 1000);
  EXPECT_EQ(ErrorOf([&] { controller->CreateToolTransform(3, "TOOL", 0, 0, 1, 0, 0, 0); }).Number(),
            automation::runtime::kDivisionByZero);
  // The counts are checked before any traffic: neither "TF" nor "TC" goes out when the conversion
  // cannot be done.
  EXPECT_EQ(port->Written(), "");
}

TEST_F(ToolFrameTransforms, CreatingAFrameCopiesTheActiveFramesInformationAndSavesTheMemory) {
  // The units are turned back into steps: 1.5 / 0.01 is 150 and 90 / 0.1 is 900.
  port->On("TC3, TOOL, 0, 0, 150, 0, 0, 900" + CR, Plain("TC3, TOOL, 0, 0, 150, 0, 0, 900"));
  ExpectCopyTo(3);
  controller->CreateToolTransform(3, "TOOL", 0, 0, 1.5, 0, 0, 90);
  EXPECT_EQ(port->PendingTriggers(), 0u);
  const std::string written = port->Written();
  // Only the two ends of the output are compared; the record read and the monitoring query lie
  // between them and are covered by the trigger count.
  EXPECT_TRUE(written.starts_with("TC3, TOOL, 0, 0, 150, 0, 0, 900" + CR)) << written;
  EXPECT_TRUE(written.ends_with("TF3" + CR + "DX FC=1000.500,TC=50,FU=N,TU=N-m,DU=m" + CR + "TF0" +
                                CR + "RS" + CR + "CDA" + CR + "SM0" + CR + "RS" + CR))
      << written;
}

// On 6.x a refused "DX" left the controller on the new frame while ActiveFrame answered the old
// one from its cache: the frame is selected again on every way out.
TEST_F(ToolFrameTransforms, ARefusedRecordPutsTheActiveFrameBack) {
  const std::string tc = "TC3, TOOL, 0, 0, 150, 0, 0, 900";
  const std::string dx = "DX FC=1000.500,TC=50,FU=N,TU=N-m,DU=m";
  const std::string refusal = dx + CR + "\x15" + "E012 Bad argument" + CRLF + ">";
  for (bool frameBack : {true, false}) {
    SCOPED_TRACE(frameBack ? "the frame selected again" : "even that refused");
    Fresh();
    Counts(1000, 1000);
    port->On(tc + CR, Plain(tc));
    ConfigInternals::SetSupports16Bit(*controller, 1);
    ConfigInternals::ActiveFrameCache(*controller).Set(0);
    CalInfoScript s;
    ExpectRecordRead(s);
    ExpectMonitoringQuery(false);
    ExpectPlain("SM0");
    ExpectPlain("CDA");
    ExpectPlain("TF3");
    Expect(dx, refusal);
    if (frameBack) {
      ExpectPlain("TF0");
    } else {
      Expect("TF0", "TF0" + CR + "\x15" + "E104 Tool frame not defined" + CRLF + ">");
    }
    auto e = ErrorOf([&] { controller->CreateToolTransform(3, "TOOL", 0, 0, 1.5, 0, 0, 90); });
    EXPECT_EQ(e.Number(), errc::FromController(12)) << "the store's own failure is told";
    EXPECT_TRUE(port->Written().ends_with("TF3" + CR + dx + CR + "TF0" + CR)) << port->Written();
    // The cache agrees with the controller, or asks it.
    const std::size_t before = port->Written().size();
    if (frameBack) {
      EXPECT_EQ(controller->ActiveFrame(), 0);
      EXPECT_EQ(port->Written().size(), before);
    } else {
      ExpectValue("TF", "3) TOOL, 0, 0, 150, 0, 0, 900, SN FT1234");
      EXPECT_EQ(controller->ActiveFrame(), 3);
      EXPECT_EQ(port->Written().substr(before), "TF" + CR);
    }
  }
}

TEST_F(ToolFrameTransforms, EveryNumberRoundsHalvesToEven) {
  // Rotations are scaled by ten before rounding: 4.25 gives 42.5 and goes to 42, 4.75 gives 47.5
  // and goes to 48. Translations of 2.5 and 3.5 go to 2 and 4, and the sign makes no difference.
  const struct {
    double translation, rotation;
    std::string line;
  } cases[] = {
      {2.5, 4.25, "TC4, T, 2, 0, 0, 42, 0, 0"},
      {3.5, 4.75, "TC4, T, 4, 0, 0, 48, 0, 0"},
      {-2.5, -4.25, "TC4, T, -2, 0, 0, -42, 0, 0"},
      {0.4, 0.04, "TC4, T, 0, 0, 0, 0, 0, 0"},
  };
  for (const auto& c : cases) {
    Fresh();
    Counts(100, 1);  // a translation step of exactly 1
    port->On(c.line + CR, Plain(c.line));
    ExpectCopyTo(4);
    controller->CreateToolTransform(4, "T", c.translation, 0, 0, c.rotation, 0, 0);
    EXPECT_TRUE(port->Written().starts_with(c.line + CR)) << port->Written();
    EXPECT_EQ(port->PendingTriggers(), 0u) << c.line;
  }
}

TEST_F(ToolFrameTransforms, ANameOrNumberThatWouldChangeTheLineIsRefusedBeforeAnythingIsSent) {
  // A comma would add a field to the "TC" line and a carriage return would end it, letting "TD0"
  // through as a command of its own. 1e300 is a valid double but far too large as a step count,
  // and NaN is reported as the same overflow.
  const struct {
    std::string name;
    double translation;
    std::uint32_t error;
  } cases[] = {
      {"TOOL, 1", 0, errc::kInvalidValue},
      {"TOOL,", 0, errc::kInvalidValue},
      {"TOOL\rTD0", 0, errc::kInvalidValue},
      {"TOOL\n", 0, errc::kInvalidValue},
      {std::string("TO\0OL", 5), 0, errc::kInvalidValue},
      {"TOOL", 1e300, automation::runtime::kOverflow},
      {"TOOL", std::numeric_limits<double>::quiet_NaN(), automation::runtime::kOverflow},
  };
  for (const auto& c : cases) {
    auto e =
        ErrorOf([&] { controller->CreateToolTransform(3, c.name, c.translation, 0, 0, 0, 0, 0); });
    EXPECT_EQ(e.Number(), c.error);
  }
  EXPECT_EQ(port->Written(), "");
  controller->ClosePort();
  EXPECT_EQ(ErrorOf([&] { controller->CreateToolTransform(3, "TOOL", 0, 0, 0, 0, 0, 0); }).Number(),
            errc::kNoPortOpen);
}

TEST_F(ToolFrameTransforms, RedefiningTheActiveFrameForgetsItsCachedTransformAndName) {
  ConfigInternals::ActiveFrameCache(*controller).Set(0);
  // Seeds a name and a known transform as if frame 0 had been read before, so that the checks at
  // the end can tell a cleared cache from one that was never filled.
  ConfigInternals::FrameNameCache(*controller).Set("BASE");
  ConfigInternals::ToolFrameDataKnown(*controller) = true;
  ConfigInternals::SetSupports16Bit(*controller, 1);
  port->On("TC0, BASE2, 0, 0, 0, 0, 0, 0" + CR, Plain("TC0, BASE2, 0, 0, 0, 0, 0, 0"));
  CalInfoScript s;
  s.frameReply = "0) BASE2, 0, 0, 0, 0, 0, 0, SN FT1234";
  ExpectRecordRead(s);
  ExpectMonitoringQuery(false);
  ExpectPlain("SM0");
  ExpectPlain("CDA");
  // No "TF" line comes before or after this one, unlike in ExpectCopyTo: the redefined frame is
  // already the active one, so there is nothing to select or switch back.
  ExpectPlain("DX FC=1000.500,TC=50,FU=N,TU=N-m,DU=m");
  ExpectPlain("RS");
  ExpectPlain("CDA");
  ExpectPlain("SM0");
  ExpectPlain("RS");
  controller->CreateToolTransform(0, "BASE2", 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(port->PendingTriggers(), 0u);
  EXPECT_FALSE(ConfigInternals::ToolFrameDataKnown(*controller));
  EXPECT_EQ(controller->FrameName(), "BASE2");
}

}  // namespace
}  // namespace brellix::testing
