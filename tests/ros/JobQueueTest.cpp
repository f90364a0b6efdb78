// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The commands that other threads hand the stream thread: run once, in order, answered, and
// never run after their caller has given up on them.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "JobQueue.h"
#include "automation/Error.h"

namespace brellix::node {
namespace {

// Drives the queue from both sides: Post blocks its caller until the job has been answered or the
// wait runs out, and RunAll runs the pending jobs on the thread that calls it. A test that wants a
// job run therefore posts from a helper thread, spins until Pending, calls RunAll and joins.
// Calling RunAll before the job is queued would leave the caller waiting out its time.
TEST(JobQueueTest, JobsRunInOrderAndAnswerTheirCallers) {
  JobQueue queue;
  std::string ran;
  std::thread caller([&] {
    EXPECT_EQ(queue
                  .Post(
                      [&] {
                        ran += "a";
                        return std::string("one");
                      },
                      10)
                  .message,
              "one");
  });
  while (!queue.Pending()) std::this_thread::yield();
  queue.RunAll();
  caller.join();
  EXPECT_EQ(ran, "a");
  EXPECT_FALSE(queue.Pending());
}

TEST(JobQueueTest, FailuresBecomeOneLineMessages) {
  JobQueue queue;
  const struct {
    JobQueue::Body body;
    const char* message;
  } cases[] = {
      {[]() -> std::string {
         // The error ends in a line break and ">", and the expected message stops before them.
         throw automation::Error(0x800409C7,
                                 "Error Message From Controller: E104 Tool frame not defined\r\n>");
       },
       "Error Message From Controller: E104 Tool frame not defined"},
      {[]() -> std::string { throw std::invalid_argument("no such frame"); }, "no such frame"},
  };
  for (const auto& c : cases) {
    JobOutcome outcome;
    std::thread caller([&] { outcome = queue.Post(c.body, 10); });
    while (!queue.Pending()) std::this_thread::yield();
    queue.RunAll();
    caller.join();
    // The helper thread writes the outcome, so it is read only after the join.
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.message, c.message);
  }
}

TEST(JobQueueTest, AJobItsCallerGaveUpOnNeverRuns) {
  JobQueue queue;
  std::atomic<bool> ran{false};
  // Posted from the test's own thread with nobody running the queue, so the 0.05 s must run out;
  // the RunAll below then shows the abandoned job was dropped.
  const JobOutcome outcome = queue.Post(
      [&] {
        ran = true;
        return std::string();
      },
      0.05);
  EXPECT_FALSE(outcome.success);
  EXPECT_NE(outcome.message.find("will not be sent"), std::string::npos);
  queue.RunAll();
  EXPECT_FALSE(ran);
}

TEST(JobQueueTest, AnInterruptedQueueRefusesAndWakesTheWaiter) {
  JobQueue queue;
  std::thread waiter([&] { queue.Wait(30); });
  // This may happen before or after the waiter enters Wait, so the interruption has to be
  // remembered for the join to come early in both orders.
  queue.Interrupt("shutting down");
  waiter.join();  // well before 30 s
  const JobOutcome outcome = queue.Post([] { return std::string("ran"); }, 10);
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(outcome.message, "shutting down");
}

}  // namespace
}  // namespace brellix::node
