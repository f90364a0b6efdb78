// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// When output becomes due, and the faults that bend it.

#include <string>

#include "SimFixture.h"

namespace brellix::sim::testing {
namespace {

using namespace std::string_literals;

class TimingTest : public SimFixture {};

TEST_F(TimingTest, NextOutputTimeFollowsWhatIsQueued) {
  EXPECT_FALSE(model->NextOutputTime().has_value());
  model->Receive("SB", 1.0);
  EXPECT_DOUBLE_EQ(*model->NextOutputTime(), 1.0);  // the echo
  EXPECT_EQ(model->TakeOutput(1.0), "SB");
  model->Receive("\r", 2.0);
  EXPECT_EQ(model->TakeOutput(2.0), "\r\n");
  EXPECT_DOUBLE_EQ(*model->NextOutputTime(), 2.001);  // the reply a millisecond later
  EXPECT_EQ(model->TakeOutput(2.001), Plain());
  EXPECT_FALSE(model->NextOutputTime().has_value());
}

TEST_F(TimingTest, StreamAnnouncesEveryRecord) {
  Exchange("QS\r", 0.0011);
  // The reply to QS is due at 1 ms and the first record 10 ms after it, one period at 100 samples
  // a second. The next follows at 21 ms.
  double first = *model->NextOutputTime();
  EXPECT_NEAR(first, 0.0110, 1e-9);
  EXPECT_EQ(model->TakeOutput(first).size(), 45u);
  EXPECT_NEAR(*model->NextOutputTime(), 0.0210, 1e-9);
}

TEST_F(TimingTest, SavingTheMemoryTakesAQuarterSecond) {
  model->Receive("RS\r", 0.0);
  EXPECT_EQ(model->TakeOutput(0.0), "RS\r\n");
  EXPECT_DOUBLE_EQ(*model->NextOutputTime(), 0.25);
  // A command that arrives meanwhile is echoed after the reply.
  model->Receive("SB\r", 0.1);
  EXPECT_EQ(model->TakeOutput(0.2), "");
  // The reply comes at 0.25 s; the echo and the answer to SB, held since 0.1 s, follow it before
  // 0.3 s.
  EXPECT_EQ(model->TakeOutput(0.3), Plain() + "SB\r\n" + Plain());
}

TEST_F(TimingTest, LongSilenceOfTheReaderLosesOldStreamOutput) {
  Exchange("CV1\rQS\r");
  std::string out = Collect(100.0);
  // At 100 records a second, 100 s would give 10,000 records of 10 bytes. About 500 are left, some
  // five seconds' worth; the bounds allow one record either way.
  EXPECT_LE(out.size(), 501 * 10u);
  EXPECT_GE(out.size(), 499 * 10u);
}

TEST_F(TimingTest, SameInputAtTheSameTimesGivesTheSameBytes) {
  auto run = [&] {
    // Make builds a new model and sets the clock to zero, so both runs start alike, noise seed
    // included.
    Make("startup=\"CDB;CDE\",monitoring,monitor=fx>60,vary=1,noise=2,seed=3");
    std::string all = Restart();
    all += Exchange("\x14\x14SF1000\rQS\r", 0.3);
    all += Exchange("QR\rCDA\rQP\r\x14");
    return all;
  };
  std::string a = run();
  std::string b = run();
  EXPECT_EQ(a, b);
  // Guards against two runs that agree only because they gave little or nothing.
  EXPECT_GT(a.size(), 300u);
}

TEST_F(TimingTest, SilenceFromAGivenCommandOn) {
  Make("silence=QP");
  EXPECT_EQ(Exchange("SB\r"), "SB\r\n" + Plain());
  // The named command is still echoed but gets no reply, and after it not even a restart is
  // answered.
  EXPECT_EQ(Exchange("QP\r", 1.0), "QP\r\n");
  EXPECT_FALSE(model->NextOutputTime().has_value());
  EXPECT_EQ(Exchange("SB\r\x14\x17", 1.0), "");
  // The control byte is written as a caret and a letter. Unlike QP, it is not echoed.
  Make("silence=^W");
  EXPECT_EQ(Exchange("\x17", 1.0), "");
}

TEST_F(TimingTest, SwitchedOffControllerNeverAnswers) {
  Make("off");
  EXPECT_EQ(Exchange("SB\r\x17\x14", 1.0), "");
  EXPECT_FALSE(model->NextOutputTime().has_value());
}

TEST_F(TimingTest, DroppedAndChangedBytes) {
  Make("drop-byte=2,change-byte=4");
  // S B CR LF ACK CR LF >: the B is lost and the LF arrives as 11.
  EXPECT_EQ(Exchange("SB\r"), "S\r\x0b\x06\r\n>");
  // Positions count from the first byte ever sent, not from each exchange, so the second answer
  // arrives whole.
  EXPECT_EQ(Exchange("SB\r"), "SB\r\n" + Plain());
}

}  // namespace
}  // namespace brellix::sim::testing
