// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <functional>

#include "DataFixture.h"

namespace brellix::testing {
namespace {

// Checks how the record-format and output settings turn into command lines, and when a value is
// answered from memory instead of by the controller. A test scripts the reply to a line on the
// port, calls the setting, then compares what was written since the last Mark() with the expected
// line. The reply has to be scripted before the call that sends the line. The format settings and
// the axes are known without a query, while the analog output, line-feed and fast-level settings
// are asked for at the first read and then kept.
class DataSettings : public DataFixture {
 protected:
  // The reply to a query: echo, ACK, the value line, then ACK and the prompt.
  static std::string Answer(const std::string& query, const std::string& value) {
    return query + CR + ACK + value + CR + LF + ACK + CR + LF + ">";
  }
};

TEST_F(DataSettings, FormatReadsSendNothing) {
  EXPECT_EQ(controller->DataMode(), 0);
  EXPECT_EQ(controller->DataType(), 2);
  EXPECT_FALSE(controller->checkSum());
  EXPECT_TRUE(controller->IsEnabled("fx"));
  EXPECT_EQ(port->Written(), "");
}

TEST_F(DataSettings, FormatWritesSendTheirLineAndKeepTheValue) {
  struct Case {
    std::string line;
    std::function<void(Controller&)> write;
    std::function<bool(Controller&)> holds;
  };
  // The order matters: each write moves its setting away from the value it held (mode 0 to 1 to 0,
  // type 2 to 0 to 1 to 2, checksum off to on to off), so no case can pass on a value left
  // unchanged.
  const Case cases[] = {
      {"CDB", [](Controller& c) { c.DataMode(1); },
       [](Controller& c) { return c.DataMode() == 1; }},
      {"CDA", [](Controller& c) { c.DataMode(0); },
       [](Controller& c) { return c.DataMode() == 0; }},
      {"CDH", [](Controller& c) { c.DataType(0); },
       [](Controller& c) { return c.DataType() == 0; }},
      {"CDD", [](Controller& c) { c.DataType(1); },
       [](Controller& c) { return c.DataType() == 1; }},
      {"CDR", [](Controller& c) { c.DataType(2); },
       [](Controller& c) { return c.DataType() == 2; }},
      {"CDE", [](Controller& c) { c.checkSum(true); }, [](Controller& c) { return c.checkSum(); }},
      {"CDU", [](Controller& c) { c.checkSum(false); },
       [](Controller& c) { return !c.checkSum(); }},
  };
  for (const auto& c : cases) {
    Mark();
    port->On(c.line + CR, Acked(c.line));
    c.write(*controller);
    EXPECT_EQ(WrittenSinceMark(), c.line + CR) << c.line;
    EXPECT_TRUE(c.holds(*controller)) << c.line;
  }
}

TEST_F(DataSettings, BinaryModeSetsTheInputModeFirst) {
  // Counts over the port's whole call list, so the test compares differences and does not depend
  // on what opening the port called.
  auto inputModes = [&] {
    int n = 0;
    for (const auto& call : port->Calls()) n += call == "SetInputMode(0)";
    return n;
  };
  const int before = inputModes();
  port->On("CDA\r", Acked("CDA"));
  controller->DataMode(0);
  EXPECT_EQ(inputModes(), before);
  port->On("CDB\r", Acked("CDB"));
  controller->DataMode(1);
  EXPECT_EQ(inputModes(), before + 1);
  EXPECT_EQ(port->Calls().back(), "SetInputMode(0)");  // and nothing else of the port after it
}

// The values sit outside the accepted ranges, 0 to 1 for the mode and 0 to 2 for the type. No
// reply is scripted, since the check has to come before anything is written.
TEST_F(DataSettings, InvalidFormatValuesAreRefusedBeforeSending) {
  auto e = ErrorOf([&] { controller->DataMode(2); });
  EXPECT_EQ(e.Number(), errc::kInvalidValue);
  EXPECT_EQ(e.Description(), "2 is not a valid data mode");
  e = ErrorOf([&] { controller->DataType(-1); });
  EXPECT_EQ(e.Number(), errc::kInvalidValue);
  EXPECT_EQ(e.Description(), "-1 is not a valid data type");
  e = ErrorOf([&] { controller->DataType(3); });
  EXPECT_EQ(e.Description(), "3 is not a valid data type");
  EXPECT_EQ(port->Written(), "");
  EXPECT_EQ(controller->DataMode(), 0);
  EXPECT_EQ(controller->DataType(), 2);
}

TEST_F(DataSettings, DataModeNeedsAnOpenPort) {
  controller->ClosePort();
  EXPECT_EQ(ErrorOf([&] { controller->DataMode(1); }).Number(), errc::kNoPortOpen);
  // Even an invalid value meets the port check first.
  EXPECT_EQ(ErrorOf([&] { controller->DataMode(7); }).Number(), errc::kNoPortOpen);
  EXPECT_EQ(port->Written(), "");
}

TEST_F(DataSettings, RefusedWriteKeepsTheOldValue) {
  // NAK marks the refusal, and the number after the E becomes the error: E003 is raised as
  // errc::FromController(3).
  port->On("CDB\r", "CDB" + CR + NAK + "E003 bad>");
  EXPECT_EQ(ErrorOf([&] { controller->DataMode(1); }).Number(), errc::FromController(3));
  EXPECT_EQ(controller->DataMode(), 0);
  port->On("CDE\r", "CDE" + CR + NAK + "E003 bad>");
  EXPECT_EQ(ErrorOf([&] { controller->checkSum(true); }).Number(), errc::FromController(3));
  EXPECT_FALSE(controller->checkSum());
  port->On("CA1\r", "CA1" + CR + NAK + "E003 bad>");
  // The analog setting has not been read yet, so unlike the mode and the checksum it has no old
  // value to fall back on. The read below sends CA and needs this reply.
  port->On("CA\r", Answer("CA", "Analog output disabled"));
  EXPECT_EQ(ErrorOf([&] { controller->UseAnalog(true); }).Number(), errc::FromController(3));
  EXPECT_FALSE(controller->UseAnalog());
}

TEST_F(DataSettings, OnOffSettingsAreAskedOnceAndCached) {
  struct Case {
    std::string query;
    std::string value;
    bool expected;
    std::function<bool(Controller&)> read;
  };
  const Case cases[] = {
      {"CA", "Analog output ENABLED", true, [](Controller& c) { return c.UseAnalog(); }},
      {"CL", "Line feeds disabled", false, [](Controller& c) { return c.lfEnabled(); }},
  };
  for (const auto& c : cases) {
    Mark();
    port->On(c.query + CR, Answer(c.query, c.value));
    EXPECT_EQ(c.read(*controller), c.expected) << c.query;
    // The second read has to come from the cache; otherwise the query would show up twice in the
    // text compared below.
    EXPECT_EQ(c.read(*controller), c.expected) << c.query;
    EXPECT_EQ(WrittenSinceMark(), c.query + CR) << c.query;
  }
}

TEST_F(DataSettings, WriteBeforeAnyReadLeavesTheSettingUnknown) {
  port->On("CA1\r", Acked("CA1"));
  controller->UseAnalog(true);
  port->On("CA\r", Answer("CA", "Analog output disabled"));
  EXPECT_FALSE(controller->UseAnalog());  // the controller's answer, not the value written
  // Mark() has not been called yet, so this covers everything written since the port was opened:
  // the write, then the query that the first read still needs.
  EXPECT_EQ(WrittenSinceMark(), "CA1\rCA\r");

  // Once known, a write changes the cached value without asking.
  Mark();
  port->On("CA1\r", Acked("CA1"));
  controller->UseAnalog(true);
  EXPECT_TRUE(controller->UseAnalog());
  EXPECT_EQ(WrittenSinceMark(), "CA1\r");
}

TEST_F(DataSettings, WritesSendTheirLines) {
  struct Case {
    std::string line;
    std::function<void(Controller&)> write;
  };
  // The fast level goes out in decimal with no range check, unlike the data mode and type: -1 is
  // sent as CF-1 and 12 as CF12.
  const Case cases[] = {
      {"CA1", [](Controller& c) { c.UseAnalog(true); }},
      {"CA0", [](Controller& c) { c.UseAnalog(false); }},
      {"CL1", [](Controller& c) { c.lfEnabled(true); }},
      {"CL0", [](Controller& c) { c.lfEnabled(false); }},
      {"CF2", [](Controller& c) { c.CommFastLevel(2); }},
      {"CF0", [](Controller& c) { c.CommFastLevel(0); }},
      {"CF-1", [](Controller& c) { c.CommFastLevel(-1); }},
      {"CF12", [](Controller& c) { c.CommFastLevel(12); }},
  };
  for (const auto& c : cases) {
    Mark();
    port->On(c.line + CR, Acked(c.line));
    c.write(*controller);
    EXPECT_EQ(WrittenSinceMark(), c.line + CR) << c.line;
  }
}

TEST_F(DataSettings, FastLevelIsReadFromTheReply) {
  struct Case {
    std::string value;
    std::int16_t level;
  };
  // The level is the character after "Fast mode ", the 11th in "Fast mode 3", and the words match
  // in either case. A reply that says disabled gives 0.
  const Case cases[] = {
      {"Fast mode 3", 3},
      {"fast MODE 1 on", 1},
      {"Fast mode disabled", 0},
      {"DISABLED", 0},
  };
  for (const auto& c : cases) {
    // The level is cached after one read, so each case needs a controller of its own. The raw
    // pointer is taken before the port moves into that controller, and is valid only while the
    // controller keeps it.
    auto fresh = std::make_unique<ScriptedPort>(clock);
    ScriptedPort* p = fresh.get();
    Controller other(std::move(fresh), clock, ui);
    // With no reset on opening, the CF query is the only text written, which the last check of the
    // loop relies on.
    other.ResetOnOpen(false);
    other.OpenPort("test");
    p->On("CF\r", Answer("CF", c.value));
    EXPECT_EQ(other.CommFastLevel(), c.level) << c.value;
    EXPECT_EQ(other.CommFastLevel(), c.level) << c.value;
    EXPECT_EQ(p->Written(), "CF\r") << c.value;
  }
}

TEST_F(DataSettings, FastLevelReplyWithoutADigitIsATypeMismatch) {
  // Without "Fast mode" the 10th character is taken, and here it is a letter.
  port->On("CF\r", Answer("CF", "Unknown setting"));
  EXPECT_EQ(ErrorOf([&] { controller->CommFastLevel(); }).Number(),
            automation::runtime::kTypeMismatch);
  // Here the words are found but nothing follows them. The failed read before must not have cached
  // a level, or this call would return it instead of raising the error.
  port->On("CF\r", Answer("CF", "Fast mode"));
  EXPECT_EQ(ErrorOf([&] { controller->CommFastLevel(); }).Number(),
            automation::runtime::kTypeMismatch);
}

TEST_F(DataSettings, EnableAxesSendsTheMaskAndCountsForceAndTorqueAxes) {
  struct Case {
    std::string axes;
    std::string line;
    std::array<bool, 8> enabled;
    std::size_t binaryLength;  // a type R record with these axes
  };
  // Each axis is one bit in the order of the names below, FX lowest, sent in hex without leading
  // zeros: FX TZ FR is 1 + 32 + 64 = 97, or CV61. A record is one status byte plus two for each
  // force or torque axis, so the same case takes 1 + 2 * 2 = 5 bytes; FR and TR add none.
  const Case cases[] = {
      {"fx fy fz", "CV7", {true, true, true, false, false, false, false, false}, 7},
      {"FXFYFZTXTYTZFRTR", "CVFF", {true, true, true, true, true, true, true, true}, 13},
      {"", "CV0", {}, 1},
      {"FX TZ FR", "CV61", {true, false, false, false, false, true, true, false}, 5},
      {"tr", "CV80", {false, false, false, false, false, false, false, true}, 1},
      {"FX,FY,FZ,TX,TY,TZ", "CV3F", {true, true, true, true, true, true, false, false}, 13},
  };
  const char* names[] = {"FX", "FY", "FZ", "TX", "TY", "TZ", "FR", "TR"};
  // Only the mode is changed: the type stays R, which leaves out disabled axes, and the checksum
  // stays off, so no extra byte is counted.
  port->On("CDB\r", Acked("CDB"));
  controller->DataMode(1);
  for (const auto& c : cases) {
    Mark();
    port->On(c.line + CR, Acked(c.line));
    controller->EnableAxes(c.axes);
    EXPECT_EQ(WrittenSinceMark(), c.line + CR) << c.axes;
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(controller->IsEnabled(names[i]), c.enabled[i]) << c.axes << i;
    // The count of enabled force and torque axes sizes the records.
    Mark();
    // The scripted record has exactly the expected length. Too low a count would leave bytes
    // unread, and too high a count would ask for bytes that never come.
    port->On(CTRL_T, std::string(c.binaryLength, '\0'));
    controller->QuickData();
    EXPECT_EQ(port->Unread(), "") << c.axes;
  }
}

// Unlike a refused data mode or checksum, the new axes are kept although the call raises the
// error, so a caller that catches it finds the new selection in IsEnabled.
TEST_F(DataSettings, RefusedEnableAxesStillChangesTheAxes) {
  port->On("CV1\r", "CV1" + CR + NAK + "E003 bad>");
  EXPECT_EQ(ErrorOf([&] { controller->EnableAxes("FX"); }).Number(), errc::FromController(3));
  EXPECT_TRUE(controller->IsEnabled("FX"));
  EXPECT_FALSE(controller->IsEnabled("FY"));
}

// Case is ignored, but part of a name or a trailing space does not match, although EnableAxes
// finds names inside a longer text.
TEST_F(DataSettings, IsEnabledWantsTheExactName) {
  EXPECT_TRUE(controller->IsEnabled("fx"));
  EXPECT_TRUE(controller->IsEnabled("Tz"));
  EXPECT_FALSE(controller->IsEnabled("F"));
  EXPECT_FALSE(controller->IsEnabled("FX "));
  EXPECT_FALSE(controller->IsEnabled("FR"));  // the resultants start off
  EXPECT_FALSE(controller->IsEnabled(""));
  EXPECT_EQ(port->Written(), "");
}

}  // namespace
}  // namespace brellix::testing
