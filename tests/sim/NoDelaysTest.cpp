// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The simulator without delays: the same bytes as with the controller's timing, all due the
// moment the input arrives, and a stream that is as fast as it is taken.

#include <string>

#include "SimFixture.h"

namespace brellix::sim::testing {
namespace {

using namespace std::string_literals;

class NoDelaysTest : public SimFixture {};

struct TimedCase {
  const char* name;
  std::string input;
};

// Each input runs twice. The first controller gives the reference: what is due at once plus what
// comes within the next second. The second, without delays, must hand over the same bytes at the
// moment of the input.
TEST_F(NoDelaysTest, EveryReplyIsDueWhenItsInputArrives) {
  const TimedCase cases[] = {
      {"a plain command (a millisecond)", "SB\r"},
      {"saving the memory (a quarter second)", "RS\r"},
      {"a restart and its banner (some tens of milliseconds)", "\x17"},
      {"a record", "\x14"},
      {"a refusal", "XX\r"},
      {"the update question", "KVM3158926\rFU\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Make("");
    model->Receive(c.input, 1.0);
    const std::string atOnce = model->TakeOutput(1.0);
    const std::string timed = atOnce + model->TakeOutput(2.0);
    // A case whose reply was due at once anyway would prove nothing about the option.
    ASSERT_NE(atOnce, timed) << "the controller's own timing delays some of it";

    Make("no-delays");
    model->Receive(c.input, 1.0);
    EXPECT_EQ(model->TakeOutput(1.0), timed);
    EXPECT_FALSE(model->NextOutputTime().has_value());
  }
}

struct StreamCase {
  const char* name;
  std::string setup;
  // Line ends included. ASCII: status digit, six fields of a comma and 6 characters, CR LF: 1 + 42
  // + 2 = 45. Binary: status byte, six values of 2 bytes, checksum: 1 + 12 + 1 = 14.
  std::size_t recordLength;
};

TEST_F(NoDelaysTest, StreamSendsWholeRecordsBackToBackAsFastAsTheyAreTaken) {
  const StreamCase cases[] = {
      {"ASCII with line feeds", "", 45},
      {"binary with checksum", "CDB\rCDE\r", 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Make("no-delays");
    // One sample a second: without delays neither the sample rate nor the line holds it back.
    Exchange("SF1\r" + c.setup, 0.0);
    model->Receive("QS\r", 5.0);
    std::string answer = model->TakeOutput(5.0);
    const std::string start = Echo("QS") + "\x06"s + (c.recordLength == 14 ? "\r" : "\r\n");
    ASSERT_EQ(answer.substr(0, start.size()), start);
    std::string records = answer.substr(start.size());
    // Time stands still at 5.0, so each further burst is there because the last one was taken. The
    // first burst came along with the reply to QS.
    for (int take = 0; take < 3; ++take) {
      EXPECT_GE(records.size(), 4000u) << "a burst of records each time";
      EXPECT_EQ(records.size() % c.recordLength, 0u) << "only whole records";
      EXPECT_DOUBLE_EQ(*model->NextOutputTime(), 5.0) << "more is due at once";
      records = model->TakeOutput(5.0);
    }
    if (c.recordLength == 45) {
      EXPECT_EQ(records.substr(43, 2), "\r\n");
    }

    model->Receive("QR\r", 5.0);
    std::string end = model->TakeOutput(5.0);
    EXPECT_EQ(end.back(), '>');
    EXPECT_FALSE(model->NextOutputTime().has_value()) << "the stream has ended";
  }
}

TEST_F(NoDelaysTest, ASilentControllerStaysSilentWhileStreaming) {
  Make("no-delays,silence=QR");
  Exchange("QS\r", 0.0);
  model->Receive("QR\r", 1.0);
  // Drains what the stream had ready before the silence. A running stream would refill at once, so
  // the empty second take shows that it has stopped.
  model->TakeOutput(1.0);
  EXPECT_EQ(model->TakeOutput(1.0), "");
}

}  // namespace
}  // namespace brellix::sim::testing
