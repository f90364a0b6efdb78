// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <functional>

#include "ConfigFixture.h"
#include "brellix/ErrorNumbers.h"

namespace brellix::testing {
namespace {

using Settings = ConfigFixture;

TEST_F(Settings, OnOffSettingsAskOnceAndReadEnabledInAnyCase) {
  struct Case {
    std::string query;
    std::function<bool(Controller&)> read;
    std::string answer;
    bool expected;
  };
  // The last answer, "off", names neither state and still reads as false: the property does not
  // insist on the word "disabled".
  const Case cases[] = {
      {"ST", [](Controller& c) { return c.TempComp(); }, "Temperature compensation ENABLED", true},
      {"SP", [](Controller& c) { return c.CollectPeaks(); }, "Peak collection disabled", false},
      {"SM", [](Controller& c) { return c.SensorMonitoring(); }, "Sensor monitoring Enabled", true},
      {"SM", [](Controller& c) { return c.SensorMonitoring(); }, "off", false},
  };
  for (const auto& c : cases) {
    // Two cases ask for SM. Without this the second would be answered from the cache with the true
    // of the first.
    ConfigInternals::ForgetConfiguration(*controller);
    std::size_t before = port->Written().size();
    ExpectValue(c.query, c.answer);
    EXPECT_EQ(c.read(*controller), c.expected) << c.answer;
    EXPECT_EQ(c.read(*controller), c.expected) << c.answer;
    EXPECT_EQ(port->Written().substr(before), c.query + CR)
        << "the second read is answered from the cache";
  }
}

// One write: the line it sends, then whether the next read asks the controller again.
struct WriteCase {
  std::string name;
  std::function<void(Controller&)> write;
  std::string line;
  std::string query;  // the read's query
  std::function<std::string(Controller&)> read;
  bool asksAgain;
  std::string valueAfter;  // what the read returns: the written value or the controller's
};

// Both bases are needed: ConfigFixture brings the scripted port and the controller,
// WithParamInterface brings GetParam().
class SettingWrites : public ConfigFixture, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SettingWrites, SendTheLineAndKeepOrForgetTheCache) {
  const WriteCase& c = GetParam();
  // Known before the write.
  ExpectValue(c.query, "77");
  // Fills the cache, because a write keeps its value only for a setting that is already known. For
  // the on/off settings "77" does not say enabled, so they start as off and a kept "on" can be
  // told apart.
  c.read(*controller);
  ExpectPlain(c.line);
  // The answer differs from both the earlier 77 and the written value, so the last read shows its
  // source: 77 would be a stale cache, 55 is the controller, anything else is the value just
  // written.
  if (c.asksAgain) ExpectValue(c.query, "55");
  std::size_t before = port->Written().size();
  c.write(*controller);
  EXPECT_EQ(port->Written().substr(before), c.line + CR);
  EXPECT_EQ(c.read(*controller), c.valueAfter);
  EXPECT_EQ(port->Written().substr(before), c.line + CR + (c.asksAgain ? c.query + CR : ""));
  // No scripted reply is left over, so each expected line was really sent.
  EXPECT_EQ(port->PendingTriggers(), 0u);
}

std::string Text(std::int16_t v) {
  return std::to_string(v);
}

// CollectPeaks, SampleFrequency and StartUpBuffer ask again after a write, the other four keep
// what was written. SampleFrequency(100) therefore reads 55 afterwards, and CollectPeaks(true)
// reads off, because "55" does not say enabled. SensorAveraging and FilterClock show that a
// negative value and zero are cached like any other.
INSTANTIATE_TEST_SUITE_P(
    Config, SettingWrites,
    ::testing::Values(
        WriteCase{"TempComp", [](Controller& c) { c.TempComp(true); }, "ST1", "ST",
                  [](Controller& c) { return std::string(c.TempComp() ? "on" : "off"); }, false,
                  "on"},
        WriteCase{"CollectPeaks", [](Controller& c) { c.CollectPeaks(true); }, "SP1", "SP",
                  [](Controller& c) { return std::string(c.CollectPeaks() ? "on" : "off"); }, true,
                  "off"},
        WriteCase{"SensorMonitoring", [](Controller& c) { c.SensorMonitoring(true); }, "SM1", "SM",
                  [](Controller& c) { return std::string(c.SensorMonitoring() ? "on" : "off"); },
                  false, "on"},
        WriteCase{"SampleFrequency", [](Controller& c) { c.SampleFrequency(100); }, "SF100", "SF",
                  [](Controller& c) { return Text(c.SampleFrequency()); }, true, "55"},
        WriteCase{"SensorAveraging", [](Controller& c) { c.SensorAveraging(-3); }, "SA-3", "SA",
                  [](Controller& c) { return Text(c.SensorAveraging()); }, false, "-3"},
        WriteCase{"FilterClock", [](Controller& c) { c.FilterClock(0); }, "FC0", "FC",
                  [](Controller& c) { return Text(c.FilterClock()); }, false, "0"},
        WriteCase{"StartUpBuffer", [](Controller& c) { c.StartUpBuffer("SB"); }, "ZC0,\"SB\"", "ZC",
                  [](Controller& c) { return c.StartUpBuffer(); }, true, "55"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Settings, AWriteBeforeAnyReadLeavesTheReadToTheController) {
  ExpectPlain("ST1");
  controller->TempComp(true);
  // The answer contradicts the value just written, so the false below can only have come from the
  // controller.
  ExpectValue("ST", "Temperature compensation disabled");
  EXPECT_FALSE(controller->TempComp());
}

TEST_F(Settings, AFailedWriteKeepsTheCachedValue) {
  ExpectValue("FC", "4");
  EXPECT_EQ(controller->FilterClock(), 4);
  Expect("FC9", "FC9" + CR + NAK + "E003 Invalid argument" + CRLF + ">");
  auto e = ErrorOf([&] { controller->FilterClock(9); });
  EXPECT_EQ(e.Number(), errc::FromController(3));
  // No further FC answer is scripted, so the 4 has to come from the cache, untouched by the
  // refused write.
  EXPECT_EQ(controller->FilterClock(), 4);
}

TEST_F(Settings, CollectPeaksForgetsItsCacheEvenWhenTheWriteFails) {
  ExpectValue("SP", "Peak collection enabled");
  EXPECT_TRUE(controller->CollectPeaks());
  Expect("SP0", "SP0" + CR + NAK + "E003 Invalid argument" + CRLF + ">");
  EXPECT_EQ(ErrorOf([&] { controller->CollectPeaks(false); }).Number(), errc::FromController(3));
  ExpectValue("SP", "Peak collection enabled");
  EXPECT_TRUE(controller->CollectPeaks());
  // The value is true before and after, so it cannot show where the last read came from. That the
  // second SP answer was used up does.
  EXPECT_EQ(port->PendingTriggers(), 0u);
}

TEST_F(Settings, AckValuesAreReadRightAfterTheFirstAck) {
  struct Case {
    std::string name;
    std::int32_t dataMode;
    std::string reply;
    std::int16_t expected;
  };
  // The first binary value is 01 2C, which is 1 * 256 + 44 = 300. The second, FF FE, is 65534
  // unsigned and -2 as a signed sixteen-bit number.
  const Case cases[] = {
      {"ascii", 0, Value("SF", "1000"), 1000},
      {"ascii, digits end at the first other character", 0, Value("SF", "12 Hz"), 12},
      {"no ACK: from the first character", 0, "250" + CRLF + ">", 250},
      {"binary, two bytes big-endian", 1, "SF" + CR + ACK + std::string("\x01\x2C ", 3) + CRLF,
       300},
      {"binary, negative", 1, "FC" + CR + ACK + std::string("\xFF\xFE ", 3) + CRLF, -2},
  };
  for (const auto& c : cases) {
    ConfigInternals::SetDataMode(*controller, c.dataMode);
    EXPECT_EQ(ConfigInternals::ParseAckValue(*controller, c.reply), c.expected) << c.name;
  }
}

TEST_F(Settings, AckValueWithoutDigitsOrBeyondSixteenBitsFails) {
  struct Case {
    std::string reply;
    std::uint32_t number;
  };
  // Conversion starts at the character right after the ACK and takes digits only. Digits later in
  // the text are not searched for, a minus sign counts as no digit, and 40000 is above the
  // sixteen-bit maximum of 32767.
  const Case cases[] = {
      {Value("SF", "Sample frequency 100"), automation::runtime::kTypeMismatch},
      {Value("SF", ""), automation::runtime::kTypeMismatch},
      {Value("SF", "-5"), automation::runtime::kTypeMismatch},
      {Value("SF", "40000"), automation::runtime::kOverflow},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { ConfigInternals::ParseAckValue(*controller, c.reply); }).Number(),
              c.number)
        << c.reply;
  }
  // Through the property the error reaches the caller and nothing is cached.
  ExpectValue("SF", "none");
  EXPECT_EQ(ErrorOf([&] { controller->SampleFrequency(); }).Number(),
            automation::runtime::kTypeMismatch);
  // A different number, readable this time: had the failed read left anything in the cache, this
  // query would not be sent.
  ExpectValue("SF", "20");
  EXPECT_EQ(controller->SampleFrequency(), 20);
}

TEST_F(Settings, SensorAveragingReadsOffOrTheNumberAfterTheEqualsSign) {
  struct Case {
    std::string name;
    std::int32_t dataMode;
    std::string value;
    std::int16_t expected;
  };
  // An ASCII text that does not convert gives 0 here instead of the type mismatch ParseAckValue
  // raises. The binary value needs its explicit length of 3, because its first byte is zero and
  // would otherwise end the string; 00 20 is 32.
  const Case cases[] = {
      {"off in any case", 0, "Averaging OFF", 0},
      {"ascii after =", 0, "Averaging = 16", 16},
      {"ascii, no = reads the whole reply", 0, "8", 8},
      {"ascii, nothing that converts", 0, "Averaging = ?", 0},
      {"binary after =", 1, "Averaging =" + std::string("\x00\x20 ", 3), 32},
  };
  for (const auto& c : cases) {
    ConfigInternals::ForgetConfiguration(*controller);
    ConfigInternals::SetDataMode(*controller, c.dataMode);
    ExpectValue("SA", c.value);
    EXPECT_EQ(controller->SensorAveraging(), c.expected) << c.name;
  }
  EXPECT_EQ(port->PendingTriggers(), 0u);
}

TEST_F(Settings, StartUpBufferIsTheTextAfterTheAckWithoutItsLastSemicolon) {
  struct Case {
    std::string name;
    std::string reply;
    std::string expected;
  };
  const Case cases[] = {
      {"one trailing ; dropped", Value("ZC", "CDB;CV3F;"), "CDB;CV3F"},
      {"only one of two", Value("ZC", "SB;;"), "SB;"},
      {"no ;", Value("ZC", "SB"), "SB"},
      {"empty buffer: CR first", Value("ZC", ""), ""},
  };
  for (const auto& c : cases) {
    ConfigInternals::ForgetConfiguration(*controller);
    Expect("ZC", c.reply);
    EXPECT_EQ(controller->StartUpBuffer(), c.expected) << c.name;
  }
}

TEST_F(Settings, StartUpBufferRefusesTextThatWouldLeaveItsQuotes) {
  // The value is sent as ZC0,"value". A double quote would close the text early and let the rest,
  // such as "; RS", be taken as a further command, and a carriage return would end the line in the
  // middle.
  for (const std::string value : {"SB\"; RS", "SB\rRS", "\""}) {
    auto e = ErrorOf([&] { controller->StartUpBuffer(value); });
    EXPECT_EQ(e.Number(), errc::kInvalidValue);
    EXPECT_EQ(e.Description(), "A start-up buffer cannot hold a double quote or a carriage return");
  }
  // The text is refused before anything is sent, so the controller never sees part of it.
  EXPECT_EQ(port->Written(), "");
  // Everything else goes between the quotes as it is.
  ExpectPlain("ZC0,\"CDB;SM0;QS\"");
  controller->StartUpBuffer("CDB;SM0;QS");
  EXPECT_EQ(port->PendingTriggers(), 0u);
}

TEST_F(Settings, NextTokenSplitsAtTheFirstSeparator) {
  struct Case {
    std::string text, token, rest;
  };
  // Without a separator the whole text is the token and nothing remains. A leading separator gives
  // an empty token while text is still left, so a caller walking through a buffer has to stop on
  // empty text and not on an empty token.
  const Case cases[] = {
      {"CDB;CV3F", "CDB", "CV3F"}, {"CV3F", "CV3F", ""}, {";SB", "", "SB"},
      {"SB;", "SB", ""},           {"", "", ""},
  };
  for (const auto& c : cases) {
    // A copy, because NextToken removes the token from the string it is given and the case is
    // still needed for the messages.
    std::string text = c.text;
    EXPECT_EQ(ConfigInternals::NextToken(text, ';'), c.token) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST_F(Settings, StartupSettingsFollowTheDataFormatCommandsOfTheBuffer) {
  using Axes = std::array<bool, 8>;
  const Axes six{true, true, true, true, true, true, false, false};
  struct Case {
    std::string buffer;
    std::int32_t dataMode;
    bool checkSum;
    std::int32_t dataType;
    Axes axes;
    std::int16_t count;
  };
  // The mask is hexadecimal with the first axis in its lowest bit. 1C1 is binary 1 1100 0001: bits
  // 0, 6 and 7 switch on three axes, and bit 8 lies beyond the eight and has no effect. Only bit 0
  // counts towards the record, since elements 6 and 7 are the resultants, so the count is 1. Of
  // two commands for the same setting the later one wins, as CDU does over CDE.
  const Case cases[] = {
      {"CDB;CV3F", 1, false, 2, six, 6},
      {"CDE;CDD", 0, true, 1, six, 6},
      {"CDE;CDU;CDH", 0, false, 0, six, 6},
      {"CDD;CDR;CDA", 0, false, 2, six, 6},
      {"CD;CDBB;cdb;CDX;CD B", 0, false, 2, six, 6},  // not three letters, or not upper case
      {"CVxyz;CV3G", 0, false, 2, six, 6},            // not hexadecimal: left as they were
      {"CV", 0, false, 2, Axes{}, 0},                 // no mask: every axis off
      {"CV7", 0, false, 2, Axes{true, true, true}, 3},
      // The resultants are enabled but not counted: records never carry them.
      {"CVff", 0, false, 2, Axes{true, true, true, true, true, true, true, true}, 6},
      {"CV1C1", 0, false, 2, Axes{true, false, false, false, false, false, true, true}, 1},
      {"SB;CV21;QS", 0, false, 2, Axes{true, false, false, false, false, true}, 2},
  };
  for (const auto& c : cases) {
    // The loop resets the data mode and the axes but not the check sum or the data type, so the
    // order of the cases matters: CDU in the third case clears what CDE set in the second, and CDR
    // in the fourth brings the data type back to the 2 that the remaining cases expect.
    ConfigInternals::SetDataMode(*controller, 0);
    ConfigInternals::SetAxisEnabled(*controller, six);
    // Set also marks the buffer as known, so applying it sends no ZC.
    ConfigInternals::StartUpBufferCache(*controller).Set(c.buffer);
    ConfigInternals::ApplyStartupSettings(*controller);
    EXPECT_EQ(ConfigInternals::DataMode(*controller), c.dataMode) << c.buffer;
    EXPECT_EQ(ConfigInternals::CheckSumOn(*controller), c.checkSum) << c.buffer;
    EXPECT_EQ(ConfigInternals::DataType(*controller), c.dataType) << c.buffer;
    EXPECT_EQ(ConfigInternals::AxisEnabled(*controller), c.axes) << c.buffer;
    EXPECT_EQ(ConfigInternals::EnabledAxisCount(*controller), c.count) << c.buffer;
  }
  EXPECT_EQ(port->Written(), "") << "a cached buffer is applied without traffic";
}

TEST_F(Settings, StartupSettingsAskForTheBufferWhenItIsNotKnown) {
  // The trailing semicolon leaves no further command behind, and the two before it take effect as
  // they do from a cached buffer.
  ExpectValue("ZC", "CDB;CV3F;");
  ConfigInternals::ApplyStartupSettings(*controller);
  EXPECT_EQ(port->Written(), "ZC" + CR);
  EXPECT_EQ(ConfigInternals::DataMode(*controller), 1);
  EXPECT_EQ(ConfigInternals::EnabledAxisCount(*controller), 6);
}

TEST_F(Settings, EraseAllMonitorConditionsConfirmsWithY) {
  // This reply ends with a question and not with the prompt, so the exchange has two steps: the
  // member waits for the question and only then sends Y.
  port->On("MD*" + CR, "MD*" + CR + ACK + CRLF + "Erase all monitor conditions (Y/N)?");
  port->On("Y" + CR, "Y" + CR + ACK + "All monitor conditions erased" + CRLF + ACK + CRLF + ">");
  controller->EraseAllMonitorConditions();
  EXPECT_EQ(port->Written(), "MD*" + CR + "Y" + CR);
  // Everything up to the final prompt has been read, so no rest of the confirmation can be
  // mistaken for the answer to the next command.
  EXPECT_EQ(port->Unread(), "");
}

TEST_F(Settings, EraseAllMonitorConditionsReportsSilence) {
  struct Case {
    std::string name;
    std::string afterCommand;
    std::string written;
  };
  // Y is sent only in answer to a question. When the first command meets silence nothing more is
  // written, and in both cases the caller gets the same error.
  const Case cases[] = {
      {"no question", "", "MD*" + CR},
      {"question, then nothing", "MD*" + CR + "Erase (Y/N)?", "MD*" + CR + "Y" + CR},
  };
  for (const auto& c : cases) {
    std::size_t before = port->Written().size();
    port->On("MD*" + CR, c.afterCommand);
    auto e = ErrorOf([&] { controller->EraseAllMonitorConditions(); });
    EXPECT_EQ(e.Number(), errc::kNotResponding) << c.name;
    EXPECT_EQ(e.Description(), "The controller is off or not responding") << c.name;
    EXPECT_EQ(port->Written().substr(before), c.written) << c.name;
  }
  controller->ClosePort();
  // A closed port is told apart from a silent controller by its own error number.
  EXPECT_EQ(ErrorOf([&] { controller->EraseAllMonitorConditions(); }).Number(), errc::kNoPortOpen);
}

}  // namespace
}  // namespace brellix::testing
