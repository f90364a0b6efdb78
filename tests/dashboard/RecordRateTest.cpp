// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The record rate the page shows, from the arrival times a controller's ring holds.
#include <gtest/gtest.h>

#include <optional>

#include "dashboard/RecordRate.h"

namespace brellix::cli::dashboard {
namespace {

struct Stamped {
  double time = 0.0;
};

// Records every 10 ms from `from` (exclusive) to `to` (inclusive): 100 a second.
Ring<Stamped> Arrivals(double from, double to, std::size_t capacity = 10000) {
  Ring<Stamped> ring(capacity);
  for (int i = 1; from + i * 0.01 <= to + 1e-9; ++i) ring.Push({from + i * 0.01});
  return ring;
}

TEST(RecordRateTest, CountsTheLastSecondAndKnowsWhenItCannotTell) {
  struct Case {
    const char* what;
    std::optional<double> streamStart;
    double lastArrival;  // records at 100 a second from the start to here
    double now;
    std::optional<double> rate;
  };
  const Case cases[] = {
      {"no stream runs", std::nullopt, 3.0, 3.0, std::nullopt},
      // The case that showed "0.0 records/s" beside a stream of 100 a second.
      {"the stream started a moment ago", 1.0, 1.1, 1.1, std::nullopt},
      {"a quarter of a second in", 1.0, 1.25, 1.25, 100.0},
      {"half a second in: over the half second", 1.0, 1.5, 1.5, 100.0},
      {"long running: over the last second", 0.0, 30.0, 30.0, 100.0},
      {"stalled for half a second", 0.0, 29.5, 30.0, 50.0},
      {"stalled for longer than the window", 0.0, 28.0, 30.0, 0.0},
  };
  for (const Case& c : cases) {
    Ring<Stamped> ring = Arrivals(c.streamStart.value_or(0.0), c.lastArrival);
    std::optional<double> rate = RecordRate::Of(ring, c.streamStart, c.now);
    ASSERT_EQ(rate.has_value(), c.rate.has_value()) << c.what;
    if (c.rate) {
      EXPECT_NEAR(*rate, *c.rate, 1.0) << c.what;
    }
  }
}

TEST(RecordRateTest, ARingSmallerThanTheWindowCountsWhatItHolds) {
  // Records that were overwritten cannot be counted: a history shorter than a second of the
  // stream gives a rate below the true one, never above it.
  Ring<Stamped> ring = Arrivals(0.0, 10.0, 50);
  std::optional<double> rate = RecordRate::Of(ring, 0.0, 10.0);
  ASSERT_TRUE(rate);
  EXPECT_NEAR(*rate, 50.0, 1e-9);
}

TEST(RecordRateTest, FirstSinceFindsTheFirstArrivalAtOrAfterATime) {
  Ring<Stamped> ring(8);
  for (double t : {1.0, 2.0, 2.0, 3.0, 4.0}) ring.Push({t});
  struct Case {
    double time;
    std::uint64_t first;
  };
  for (const Case& c : {Case{0.0, 0}, Case{1.0, 0}, Case{1.5, 1}, Case{2.0, 1}, Case{2.5, 3},
                        Case{4.0, 4}, Case{9.0, 5}}) {
    EXPECT_EQ(FirstSince(ring, c.time), c.first) << c.time;
  }
  for (double t : {5.0, 6.0, 7.0, 8.0, 9.0}) ring.Push({t});  // 1.0 .. 3.0 overwritten
  EXPECT_EQ(ring.First(), 2u);
  EXPECT_EQ(FirstSince(ring, 0.0), 2u) << "nothing before the oldest held";
  EXPECT_EQ(FirstSince(ring, 5.5), 6u);
}

}  // namespace
}  // namespace brellix::cli::dashboard
