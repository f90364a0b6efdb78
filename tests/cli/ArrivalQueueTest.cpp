// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The queue that merges the streams of several controllers: host-time order whatever the
// threads do, bounded room, and an end the writer can see.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ArrivalQueue.h"

namespace brellix::cli {
namespace {

using std::chrono::milliseconds;

Sample Counts(int value) {
  Sample sample;
  sample.counts.fill(value);
  return sample;
}

// Takes everything until the queue says it has ended, within a bound.
std::vector<Arrival> TakeToTheEnd(ArrivalQueue& queue) {
  std::vector<Arrival> all;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (queue.Take(all, milliseconds(50))) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the queue did not end";
      break;
    }
  }
  return all;
}

TEST(ArrivalQueueTest, RecordsOfSeveralReadersComeOutInTheOrderOfTheirStamps) {
  const HostClock clock;
  constexpr int kReaders = 4;
  constexpr int kEach = 2000;
  ArrivalQueue queue(clock, 64, kReaders);
  std::vector<std::thread> readers;
  for (int port = 0; port < kReaders; ++port) {
    readers.emplace_back([&queue, port] {
      for (int i = 0; i < kEach; ++i) queue.Push(static_cast<std::size_t>(port), Counts(i));
      queue.ReaderDone();
    });
  }
  std::vector<Arrival> all = TakeToTheEnd(queue);
  for (std::thread& reader : readers) reader.join();

  ASSERT_EQ(all.size(), static_cast<std::size_t>(kReaders * kEach));
  std::vector<int> next(kReaders, 0);
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i > 0) {
      ASSERT_LE(all[i - 1].time, all[i].time) << "record " << i << " came before an older one";
    }
    // Each reader's own records stay in the order it read them.
    EXPECT_EQ(all[i].sample.counts[0], next[all[i].port]++);
  }
}

TEST(ArrivalQueueTest, AFullQueueHoldsTheReaderUntilTheWriterTakesOrTheStreamStops) {
  const HostClock clock;
  ArrivalQueue queue(clock, 3, 1);
  std::atomic<int> pushed{0};
  std::thread reader([&] {
    for (int i = 0; i < 5; ++i) {
      queue.Push(0, Counts(i));
      ++pushed;
    }
  });
  // Three fit; the fourth waits for room.
  for (int i = 0; i < 200 && pushed < 3; ++i) std::this_thread::sleep_for(milliseconds(5));
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(pushed, 3);
  std::vector<Arrival> taken;
  ASSERT_TRUE(queue.Take(taken, milliseconds(100)));
  EXPECT_EQ(taken.size(), 3u);
  for (int i = 0; i < 200 && pushed < 5; ++i) std::this_thread::sleep_for(milliseconds(5));
  EXPECT_EQ(pushed, 5) << "room again: the reader went on";

  // Asked to stop, a waiting reader is let through instead of waiting for a writer that has
  // gone (an output that was closed).
  std::thread late([&] {
    for (int i = 0; i < 3; ++i) queue.Push(0, Counts(9));
  });
  std::this_thread::sleep_for(milliseconds(50));
  queue.Stop();
  late.join();
  reader.join();
  EXPECT_TRUE(queue.Stopping());
}

TEST(ArrivalQueueTest, TheEndComesOnceEveryReaderIsDoneAndNothingIsLeft) {
  const HostClock clock;
  ArrivalQueue queue(clock, 16, 2);
  std::vector<Arrival> taken;
  EXPECT_TRUE(queue.Take(taken, milliseconds(1))) << "nothing yet, but readers run";
  queue.Push(1, Counts(7));
  queue.ReaderDone();
  queue.ReaderDone();
  EXPECT_TRUE(queue.Take(taken, milliseconds(1))) << "what was read still comes out";
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].port, 1u);
  EXPECT_FALSE(queue.Take(taken, milliseconds(1)));
}

}  // namespace
}  // namespace brellix::cli
