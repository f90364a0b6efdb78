// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The stream's output in blocks: what it holds goes out on its interval, when a block is full,
// and at the end, and records count as written only once their block went.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "StreamOutput.h"

namespace brellix::cli {
namespace {

struct Written {
  std::vector<std::string> blocks;
  bool open = true;
  StreamOutput::Sink Sink() {
    return [this](const std::string& block) {
      blocks.push_back(block);
      return open;
    };
  }
};

TEST(StreamOutputTest, HoldsLinesUntilTheIntervalHasPassed) {
  Written out;
  // Times that binary fractions hold exactly.
  StreamOutput output(out.Sink(), 0.25);
  output.FlushIfDue(10.0);
  output.AddLine("heading");
  output.AddRecord("1");
  output.AddRecord("2");
  EXPECT_EQ(output.SecondsUntilDue(10.125, 1.0), 0.125);
  output.FlushIfDue(10.125);
  EXPECT_TRUE(out.blocks.empty());
  EXPECT_EQ(output.RecordsWritten(), 0);
  output.FlushIfDue(10.25);
  ASSERT_EQ(out.blocks.size(), 1u);
  EXPECT_EQ(out.blocks[0], "heading\n1\n2\n");
  EXPECT_EQ(output.RecordsWritten(), 2);
  // Nothing held: nothing is due, and the wait is the longest one.
  EXPECT_EQ(output.SecondsUntilDue(10.5, 1.0), 1.0);
  output.FlushIfDue(11.0);
  output.Flush(11.0);
  EXPECT_EQ(out.blocks.size(), 1u);
}

TEST(StreamOutputTest, TheIntervalRunsFromTheOldestLineHeld) {
  Written out;
  StreamOutput output(out.Sink(), 0.25);
  output.FlushIfDue(5.0);
  output.AddRecord("a");
  output.FlushIfDue(5.125);
  output.AddRecord("b");  // held since 5.0 with "a"
  output.FlushIfDue(5.25);
  ASSERT_EQ(out.blocks.size(), 1u);
  EXPECT_EQ(out.blocks[0], "a\nb\n");
}

TEST(StreamOutputTest, AFullBlockGoesAtOnceAndTheEndTakesTheRest) {
  Written out;
  StreamOutput output(out.Sink(), 100.0);
  const std::string line(999, 'x');  // 1000 bytes with its line end
  for (int i = 0; i < 70; ++i) output.AddRecord(line);
  ASSERT_EQ(out.blocks.size(), 1u);
  EXPECT_EQ(out.blocks[0].size(), 66u * 1000u);  // the first record past 64 KiB ends the block
  EXPECT_EQ(output.RecordsWritten(), 66);
  output.Flush(0.0);
  ASSERT_EQ(out.blocks.size(), 2u);
  EXPECT_EQ(out.blocks[1].size(), 4u * 1000u);
  EXPECT_EQ(output.RecordsWritten(), 70);
}

TEST(StreamOutputTest, AnOutputThatWentTakesNothingMoreAndCountsNothingItLost) {
  Written out;
  StreamOutput output(out.Sink(), 0.1);
  output.AddRecord("1");
  output.Flush(1.0);
  out.open = false;
  output.AddRecord("2");
  output.Flush(2.0);
  EXPECT_TRUE(output.Gone());
  output.AddRecord("3");
  output.Flush(3.0);
  EXPECT_EQ(out.blocks.size(), 2u);
  EXPECT_EQ(output.RecordsWritten(), 1);
}

TEST(StreamOutputTest, AWriteThatFailsCountsNothingAsWritten) {
  int calls = 0;
  StreamOutput output(
      [&calls](const std::string&) -> bool {
        ++calls;
        throw std::runtime_error("disk full");
      },
      0.1);
  output.AddRecord("1");
  EXPECT_THROW(output.Flush(1.0), std::runtime_error);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(output.RecordsWritten(), 0);
}

}  // namespace
}  // namespace brellix::cli
