// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The wall-clock time of a run's time 0, as the dashboard and its CSV files name it.
#include <gtest/gtest.h>

#include "HostClock.h"

namespace brellix::cli {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

TEST(HostClockTest, NamesAMomentInUtcToTheMillisecond) {
  struct Case {
    long long millisSinceEpoch;
    const char* text;
    const char* stamp;
  };
  const Case cases[] = {
      {0, "1970-01-01T00:00:00.000Z", "19700101T000000Z"},
      {1709164800999, "2024-02-29T00:00:00.999Z", "20240229T000000Z"},  // a leap day
      {1769850902125, "2026-01-31T09:15:02.125Z", "20260131T091502Z"},
      {1798761599500, "2026-12-31T23:59:59.500Z", "20261231T235959Z"},
      {-1, "1969-12-31T23:59:59.999Z", "19691231T235959Z"},  // before 1970 rounds down
  };
  for (const Case& c : cases) {
    const system_clock::time_point at{milliseconds(c.millisSinceEpoch)};
    EXPECT_EQ(UtcText(at, false), c.text) << c.millisSinceEpoch;
    EXPECT_EQ(UtcText(at, true), c.stamp) << c.millisSinceEpoch;
  }
}

TEST(HostClockTest, CountsFromItsStartAndNeverBack) {
  const HostClock clock;
  const double first = clock.Now();
  const double second = clock.Now();
  EXPECT_GE(first, 0.0);
  EXPECT_LT(first, 1.0);
  EXPECT_GE(second, first);
}

// A recording's start line dates a time of the clock: its origin and the seconds since.
TEST(HostClockTest, DatesItsOwnTimesOnTheWallClock) {
  const HostClock clock;
  const std::string origin = clock.OriginText();
  EXPECT_EQ(UtcText(clock.WallTime(0.0), false), origin);
  const auto later = clock.WallTime(90.25) - clock.WallTime(0.0);
  EXPECT_EQ(std::chrono::duration_cast<milliseconds>(later).count(), 90250);
  EXPECT_LT(clock.WallTime(-1.0), clock.WallTime(0.0));
}

}  // namespace
}  // namespace brellix::cli
