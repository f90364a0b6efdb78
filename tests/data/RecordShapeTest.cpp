// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Records that do not have the shape of the format the object assumes are refused, never read
// as values: on exact bytes, for the single record and the stream, in both data modes.
#include <gtest/gtest.h>

#include "DataFixture.h"

namespace brellix::testing {
namespace {

using Rec = std::array<std::int32_t, 7>;

// What the refusal's description always says.
const std::string kMismatch = "The data record does not match the data format this object assumes";

class RecordShape : public DataFixture {
 protected:
  // A first record of the assumed format, so that a refusal is seen to keep it.
  void ReadAGoodRecord() {
    port->On(CTRL_T, Decimal({0, 1, 2, 3, 4, 5, 6}, 6) + "\r\n>");
    controller->QuickData();
    ASSERT_EQ(Record(), (Rec{0, 1, 2, 3, 4, 5, 6}));
  }

  // FX alone, set as a host would, without telling the generation.
  void EnableOneAxis() {
    port->On("\r", Acked("CV1"));
    controller->EnableAxes("FX");
  }

  void ExpectRefused(const std::string& name, const std::string& assumed,
                     const std::string& received) {
    auto e = ErrorOf([&] { controller->QuickData(); });
    EXPECT_EQ(e.Number(), errc::kRecordShape) << name << ": " << e.Message();
    EXPECT_EQ(e.Number(), errc::Number(2485));
    EXPECT_EQ(e.Description().rfind(kMismatch + " (" + assumed + ").", 0), 0u)
        << name << ": " << e.Description();
    EXPECT_NE(e.Description().find("restart the controller"), std::string::npos) << name;
    EXPECT_NE(e.Detail().find(received), std::string::npos) << name << ": " << e.Detail();
  }
};

TEST_F(RecordShape, AsciiRecordsOfAnotherShapeAreRefused) {
  struct Case {
    std::string name;
    Format format;
    std::string reply;     // what the controller sends after Ctrl-T
    std::string assumed;   // the format the refusal names
    std::string received;  // a piece of what the detail says came
  };
  const std::string narrowSix = "ASCII, data type R, axes FX FY FZ TX TY TZ, narrow fields";
  const Case cases[] = {
      // A controller with a 16-bit matrix, read without the restart that tells its generation.
      {"wide fields read as narrow",
       {0, 2},
       Decimal({0, 960, -1440, 6400, 2000, -800, 320}, 8) + "\r\n>",
       narrowSix,
       "a record of 6 fields 8 characters wide, 58 characters"},
      {"fewer axes than assumed",
       {0, 2},
       Decimal({0, 60, 400}, 6) + "\r\n>",
       narrowSix,
       "a record of 2 fields 6 characters wide"},
      {"more axes than assumed",
       {0, 2, false, false, "FX FZ"},
       Decimal({0, 60, -90, 400, 125, -50, 20}, 6) + "\r\n>",
       "ASCII, data type R, axes FX FZ, narrow fields",
       "a record of 6 fields 6 characters wide"},
      {"narrow fields read as wide",
       {0, 2, false, true},
       Decimal({0, 60, -90, 400, 125, -50, 20}, 6) + "\r\n>",
       "ASCII, data type R, axes FX FY FZ TX TY TZ, wide fields",
       "46 characters"},
      {"a binary record",
       {0, 2},
       std::string("\x00\x00\x3C\xFF\xA6\x01\x90\x00\x7D\xFF\xCE\x00\x14", 13),
       narrowSix,
       "13 characters"},
      {"a hexadecimal record",
       {0, 2},
       "0,003C,FFA6,0190,007D,FFCE,0014\r\n>",
       narrowSix,
       "a record of 6 fields 4 characters wide"},
      {"decimal fields where hexadecimal ones belong",
       {0, 0},
       Decimal({0, 60, -90, 400, 125, -50, 20}, 6) + "\r\n>",
       "ASCII, data type H",
       "6 characters wide"},
  };
  for (const auto& c : cases) {
    Apply({0, 2});
    ReadAGoodRecord();
    Apply(c.format);
    port->On(CTRL_T, c.reply);
    ExpectRefused(c.name, c.assumed, c.received);
    EXPECT_EQ(Record(), (Rec{0, 1, 2, 3, 4, 5, 6})) << c.name << ": the last record stays";
    // One request: a record of another shape is no record still on its way.
    EXPECT_EQ(WrittenSinceMark(), CTRL_T) << c.name;
    port->PurgeBuffers(0);
  }
}

TEST_F(RecordShape, WithoutARestartTheRefusalSaysThatTheFormatWasAssumed) {
  // Opened without a restart: the power-on format and the narrow fields are assumed.
  port->On(CTRL_T, Decimal({0, 960, -1440, 6400, 2000, -800, 320}, 8) + "\r\n>");
  auto e = ErrorOf([&] { controller->QuickData(); });
  EXPECT_NE(e.Description().find("Without a restart the object knows neither the controller's "
                                 "data format nor its firmware generation"),
            std::string::npos)
      << e.Description();
  EXPECT_NE(e.Description().find("OpenPort with ResetOnOpen"), std::string::npos);
  EXPECT_NE(e.Description().find("set the data format in the same session"), std::string::npos);
  // The host shows the description and then what came.
  EXPECT_EQ(e.Message(), e.Description() + " R" + e.Detail().substr(1));
}

TEST_F(RecordShape, WithoutARestartTheEndOfARecordIsWaitedFor) {
  // One wide axis: its first eight characters look like a whole narrow record, and the rest
  // comes a moment later, as on a slow line.
  EnableOneAxis();
  const std::string wide = Decimal({0, 960}, 8) + "\r\n>";
  port->On(CTRL_T, wide.substr(0, 8));
  port->Reply(wide.substr(8), 0.1);
  auto e = ErrorOf([&] { controller->QuickData(); });
  EXPECT_EQ(e.Number(), errc::kRecordShape) << e.Message();
  EXPECT_NE(e.Detail().find("a record of 1 field 8 characters wide"), std::string::npos)
      << e.Detail();

  // A narrow record whose line end comes a moment later reads as before.
  port->PurgeBuffers(0);
  const std::string narrow = Decimal({0, 60}, 6) + "\r\n>";
  port->On(CTRL_T, narrow.substr(0, 8));
  port->Reply(narrow.substr(8), 0.1);
  controller->QuickData();
  EXPECT_EQ(controller->Fx(), 60);
}

TEST_F(RecordShape, BinaryRecordsOfAnotherLengthAreRefused) {
  struct Case {
    std::string name;
    Format format;
    std::string reply;
    std::string assumed;
  };
  const Case cases[] = {
      {"wide fields read as narrow",
       {1, 2},
       std::string(1, '\0') + Field(960, 3) + Field(-1440, 3) + Field(6400, 3) + Field(2000, 3) +
           Field(-800, 3) + Field(320, 3),
       "binary, data type R, axes FX FY FZ TX TY TZ, narrow fields, without checksum"},
      {"more axes than assumed",
       {1, 2, false, false, "FX"},
       std::string(1, '\0') + Field(1, 2) + Field(2, 2) + Field(3, 2),
       "binary, data type R, axes FX, narrow fields, without checksum"},
      {"an ASCII record",
       {1, 2},
       Decimal({0, 60, -90, 400, 125, -50, 20}, 6) + "\r\n>",
       "binary, data type R, axes FX FY FZ TX TY TZ, narrow fields, without checksum"},
      {"type H with checksum, then more",
       {1, 0, true},
       [] {
         std::string r(13, '\0');
         return r + Sum(r) + std::string("\x07\x07\x07", 3);
       }(),
       "binary, data type H, with checksum"},
  };
  for (const auto& c : cases) {
    Apply(c.format);
    port->On(CTRL_T, c.reply);
    ExpectRefused(c.name, c.assumed, "more came after the");
    EXPECT_EQ(Record(), Rec{}) << c.name;
    port->PurgeBuffers(0);
  }
}

TEST_F(RecordShape, WhatMayFollowARecordOfTheRightShape) {
  const std::string ascii = Decimal({0, 1, 2, 3, 4, 5, 6}, 6);
  const std::string binary = std::string(1, '\0') + Field(1, 2) + Field(2, 2) + Field(3, 2) +
                             Field(4, 2) + Field(5, 2) + Field(6, 2);
  struct Case {
    std::string name;
    Format format;
    std::string reply;
  };
  const Case cases[] = {
      {"ASCII, its line end and prompt", {0, 2}, ascii + "\r\n>"},
      {"ASCII, nothing yet", {0, 2}, ascii},
      {"ASCII, the line end without a line feed", {0, 2}, ascii + "\r>"},
      {"ASCII, a monitor report after the prompt", {0, 2}, ascii + "\r\n>" + NAK + "E110 x\r\n>"},
      {"binary, nothing", {1, 2}, binary},
      {"binary, a line end and prompt", {1, 2}, binary + "\r\n>"},
      {"binary, a monitor report", {1, 2}, binary + NAK + "E" + std::string(1, '\0') + "\x6E x>"},
  };
  for (const auto& c : cases) {
    Apply(c.format);
    port->On(CTRL_T, c.reply);
    controller->QuickData();
    EXPECT_EQ(Record(), (Rec{0, 1, 2, 3, 4, 5, 6})) << c.name;
    EXPECT_EQ(port->Calls().back(), "PurgeBuffers(15)") << c.name;
  }
}

// ---- streams ----

class StreamShape : public DataFixture {
 protected:
  void Start(const Format& f, const std::string& stream) {
    ControllerInternals::SetStreaming(*controller, false);
    port->PurgeBuffers(0);
    Apply(f);
    CacheLineFeeds(true);
    port->On("QS\r", "QS" + CR + ACK + CR + stream);
    controller->StartStreaming();
    Mark();
  }
};

TEST_F(StreamShape, StreamsOfAnotherShapeAreRefused) {
  auto repeat = [](const std::string& line, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += line;
    return s;
  };
  struct Case {
    std::string name;
    Format format;
    std::string stream;
    std::string received;
  };
  const Case cases[] = {
      {"wide lines read as narrow",
       {0, 2},
       repeat(Decimal({0, 960, -1440, 6400, 2000, -800, 320}, 8) + "\r\n", 5),
       "6 fields 8 characters wide"},
      {"fewer axes than assumed",
       {0, 2},
       repeat(Decimal({0, 60, 400}, 6) + "\r\n", 5),
       "2 fields 6 characters wide"},
      {"a binary stream",
       {0, 2},
       repeat(std::string("\x00\x00\x3C\xFF\xA6\x01\x90\x00\x7D\xFF\xCE\x00\x14", 13), 400),
       "without its line end"},
      {"narrow records read as wide, with checksum",
       {1, 2, true, true},
       [&] {
         std::string r = std::string(1, '\0') + Field(60, 2) + Field(-90, 2) + Field(400, 2) +
                         Field(125, 2) + Field(-50, 2) + Field(20, 2);
         return repeat(r + Sum(r), 400);
       }(),
       "added up"},
  };
  for (const auto& c : cases) {
    Start(c.format, c.stream);
    auto e = ErrorOf([&] { controller->ReadStreaming(); });
    EXPECT_EQ(e.Number(), errc::kRecordShape) << c.name << ": " << e.Message();
    EXPECT_EQ(e.Description().rfind(kMismatch, 0), 0u) << c.name;
    EXPECT_NE(e.Detail().find(c.received), std::string::npos) << c.name << ": " << e.Detail();
    EXPECT_EQ(Record(), Rec{}) << c.name;
    // The controller still streams: the host stops it as it would after any failed read.
    EXPECT_TRUE(ControllerInternals::Streaming(*controller)) << c.name;
  }
}

TEST_F(StreamShape, OneLineOfAnotherShapeAmongRecordsIsDropped) {
  const std::string good = Decimal({0, 1, 2, 3, 4, 5, 6}, 6) + "\r\n";
  // The start's line end, a record cut by the start, then records; later a line hit by noise.
  std::string noisy = good;
  noisy.erase(10, 1);
  Start({0, 2}, "\r\n" + good.substr(17) + good + noisy + good);
  EXPECT_EQ(controller->ReadStreaming(), good);
  EXPECT_EQ(controller->ReadStreaming(), good);
  EXPECT_EQ(Record(), (Rec{0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace brellix::testing
