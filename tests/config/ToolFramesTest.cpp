// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "brellix/ErrorNumbers.h"

namespace brellix::testing {
namespace {

using ToolFrames = ConfigFixture;

// Runs the controller object's tool frame calls against a scripted port and checks both the
// commands sent and the caches left behind. A test queues the replies first, makes the call, then
// compares the text written or looks into the caches through ConfigInternals. A successful read of
// the frame's number or name fills its cache, so a repeated read sends nothing. Selecting a frame
// and loading the permanent memory drop different sets of caches, and a refused selection drops
// none of those checked.
TEST_F(ToolFrames, ActiveFrameIsTheCharacterBeforeTheFirstParenthesis) {
  struct Case {
    std::string name;
    std::int32_t dataMode;
    std::string value;
    std::int16_t expected;
  };
  const Case cases[] = {
      {"ascii", 0, "3) TOOL, 0, 0, 10, 0, 0, 0, SN FT1", 3},
      {"ascii, later parentheses ignored", 0, "0) BASE (x)", 0},
      {"binary: the character's code", 1, std::string("\x07) TOOL,", 8), 7},
  };
  for (const auto& c : cases) {
    // Drops the number cached by the case before; otherwise it would answer here and this case's
    // reply would never be asked for.
    ConfigInternals::ForgetConfiguration(*controller);
    ConfigInternals::SetDataMode(*controller, c.dataMode);
    ExpectValue("TF", c.value);
    EXPECT_EQ(controller->ActiveFrame(), c.expected) << c.name;
    EXPECT_EQ(controller->ActiveFrame(), c.expected) << c.name << ", cached";
  }
  EXPECT_EQ(port->Written(), "TF" + CR + "TF" + CR + "TF" + CR);
}

TEST_F(ToolFrames, ActiveFrameFailsOnAReplyWithoutANumberBeforeTheParenthesis) {
  struct Case {
    std::string name;
    std::string reply;
    std::uint32_t number;
  };
  // The second reply is spelled out so that the parenthesis is its very first character. Nothing
  // before it is an invalid argument, while a character that is there but is no digit is a type
  // mismatch.
  const Case cases[] = {
      {"no parenthesis", Value("TF", "BASE"), automation::runtime::kInvalidArgument},
      {"parenthesis first", ")" + ACK + CRLF + ">", automation::runtime::kInvalidArgument},
      {"not a digit", Value("TF", "x) BASE"), automation::runtime::kTypeMismatch},
  };
  for (const auto& c : cases) {
    Expect("TF", c.reply);
    EXPECT_EQ(ErrorOf([&] { controller->ActiveFrame(); }).Number(), c.number) << c.name;
    // A failed read leaves the number unknown, so the next case asks the port again without
    // forgetting anything first.
    EXPECT_FALSE(ConfigInternals::ActiveFrameCache(*controller).known) << c.name;
  }
}

TEST_F(ToolFrames, SelectingTheCachedFrameSendsNothing) {
  controller->ActiveFrame(0);  // a fresh object's cached 0, never read
  EXPECT_EQ(port->Written(), "");
  // Skipping the selection of 0 did not make the number known, so the next read still asks; its
  // answer of 1 then makes selecting 1 a skip too.
  ExpectValue("TF", "1) TOOL1, SN X");
  controller->ActiveFrame();
  controller->ActiveFrame(1);
  EXPECT_EQ(port->Written(), "TF" + CR);
}

TEST_F(ToolFrames, SelectingAFrameForgetsItsCachesAndReadsItsCalibrationInformation) {
  ExpectValue("TF", "1) TOOL1, 0, 0, 0, 0, 0, 0, SN FT1");
  controller->ActiveFrame();
  ConfigInternals::FrameNameCache(*controller).Set("TOOL1");
  ConfigInternals::ToolFrameDataKnown(*controller) = true;
  ConfigInternals::CalMatrixKnown(*controller) = true;
  ConfigInternals::CalInfoKnown(*controller) = true;
  ConfigInternals::SetSupports16Bit(*controller, 1);

  ExpectPlain("TF2");
  CalInfoScript s;
  s.frameReply = "2) TOOL2, 0, 0, 0, 0, 0, 0, SN FT1";
  s.askFrame = false;  // the number just selected is cached
  ExpectCalibrationInfoRead(s);
  std::size_t before = port->Written().size();
  controller->ActiveFrame(2);
  std::string written = port->Written().substr(before);
  // Seven characters cover both commands: four for TF2 with its carriage return, three for SM with
  // its own.
  EXPECT_EQ(written.substr(0, 7), "TF2" + CR + "SM" + CR) << "the line, then the reads";
  EXPECT_EQ(port->PendingTriggers(), 0u);
  EXPECT_EQ(controller->ActiveFrame(), 2);
  EXPECT_EQ(controller->FrameName(), "TOOL2") << "the name was read again";
  EXPECT_FALSE(ConfigInternals::ToolFrameDataKnown(*controller));
  EXPECT_FALSE(ConfigInternals::CalMatrixKnown(*controller));
  // True because the selection read the information anew; the two flags above were dropped and
  // nothing has read their data back.
  EXPECT_TRUE(ConfigInternals::CalInfoKnown(*controller));
  EXPECT_EQ(controller->SerialNumber(), "FT1234");
}

TEST_F(ToolFrames, AFailedSelectionLeavesEveryCache) {
  ConfigInternals::CalInfoKnown(*controller) = true;
  ConfigInternals::FrameNameCache(*controller).Set("BASE");
  Expect("TF5", "TF5" + CR + NAK + "E009 Tool frame not defined" + CRLF + ">");
  EXPECT_EQ(ErrorOf([&] { controller->ActiveFrame(5); }).Number(), errc::FromController(9));
  EXPECT_EQ(ConfigInternals::ActiveFrameCache(*controller).value, 0);
  EXPECT_TRUE(ConfigInternals::CalInfoKnown(*controller));
  EXPECT_TRUE(ConfigInternals::FrameNameCache(*controller).known);
}

TEST_F(ToolFrames, FrameNameRunsFromAfterTheParenthesisToASpaceCommaOrNul) {
  struct Case {
    std::string name;
    std::string reply;
    std::string expected;
  };
  // The explicit length of 8 keeps the bytes after the NUL in the last reply; without it the
  // string would end at AB and hold no NUL to stop at.
  const Case cases[] = {
      {"comma after the name", Value("TF", "1) TOOL1, 0, 0"), "TOOL1"},
      {"spaces skipped before it", Value("TF", "1)    GRIP SN x"), "GRIP"},
      {"NUL after it", Value("TF", std::string("1)AB\0CD,", 8)), "AB"},
  };
  for (const auto& c : cases) {
    ConfigInternals::ForgetConfiguration(*controller);
    Expect("TF", c.reply);
    EXPECT_EQ(controller->FrameName(), c.expected) << c.name;
    EXPECT_EQ(controller->FrameName(), c.expected) << c.name << ", cached";
  }
}

TEST_F(ToolFrames, MemoryAndDeleteCommands) {
  ExpectPlain("TD0");
  controller->DeleteToolFrame(0);
  ExpectPlain("TD-1");
  controller->DeleteToolFrame(-1);
  EXPECT_EQ(port->Written(), "TD0" + CR + "TD-1" + CR);

  // Saving the run memory takes longer: it reads with a time-out of its own.
  controller->TimeOut(0.5);
  ExpectPlain("RS");
  controller->StoreRunMemory();
  const auto& calls = port->Calls();
  ASSERT_GE(calls.size(), 2u);
  // The 0.5 s set above is 500 ms on the port. The save raises it to 600 for its own exchange and
  // puts 500 back afterwards.
  EXPECT_EQ(calls[calls.size() - 2], "SetTimeout(600)");
  EXPECT_EQ(calls.back(), "SetTimeout(500)");
  EXPECT_EQ(controller->TimeOut(), 0.5);
}

TEST_F(ToolFrames, LoadingThePermanentMemoryForgetsTheFrameButNotItsInformation) {
  ConfigInternals::ActiveFrameCache(*controller).Set(1);
  ConfigInternals::FrameNameCache(*controller).Set("TOOL1");
  ConfigInternals::CalMatrixKnown(*controller) = true;
  ConfigInternals::CalInfoKnown(*controller) = true;
  ConfigInternals::ToolFrameDataKnown(*controller) = true;
  // RL is the one exchange scripted: unlike a selection, loading reads no calibration information
  // again, and it keeps the tool frame data that a selection drops.
  ExpectPlain("RL");
  controller->LoadPermanentMemory();
  EXPECT_FALSE(ConfigInternals::ActiveFrameCache(*controller).known);
  EXPECT_FALSE(ConfigInternals::FrameNameCache(*controller).known);
  EXPECT_FALSE(ConfigInternals::CalMatrixKnown(*controller));
  EXPECT_TRUE(ConfigInternals::CalInfoKnown(*controller));
  EXPECT_TRUE(ConfigInternals::ToolFrameDataKnown(*controller));
}

}  // namespace
}  // namespace brellix::testing
