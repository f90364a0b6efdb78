// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AutomationDate.h"
#include "ErrorMatchers.h"
#include "automation/Error.h"

namespace calvex {
namespace {

using testing::FailsWith;

// 14 March 2002 is day 37329; 09:05:40 is 32740 seconds into it.
constexpr double kMarch14At090540 = 37329.0 + 32740.0 / 86400.0;

struct SplitCase {
  double value;
  CalendarTime parts;
};

// The whole part counts days from 30 December 1899, while the fraction runs forward from midnight
// even when the value is negative: -1.25 is the 29th at 06:00, and -0.5 is noon on the 30th, just
// like 0.5. Rounding to the second may carry into the next day, as 0.99999999 does. Days 60 and 61
// are adjacent dates because 1900 had no 29 February.
TEST(SplitAutomationDate, GivesCalendarPartsToTheSecond) {
  const SplitCase cases[] = {
      {0.0, {1899, 12, 30, 0, 0, 0}},         {kMarch14At090540, {2002, 3, 14, 9, 5, 40}},
      {-1.25, {1899, 12, 29, 6, 0, 0}},       {-0.5, {1899, 12, 30, 12, 0, 0}},
      {1.5, {1899, 12, 31, 12, 0, 0}},        {0.99999999, {1899, 12, 31, 0, 0, 0}},
      {-1.99999999, {1899, 12, 30, 0, 0, 0}}, {60.0, {1900, 2, 28, 0, 0, 0}},
      {61.0, {1900, 3, 1, 0, 0, 0}},          {36585.0, {2000, 2, 29, 0, 0, 0}},
      {-657434.0, {100, 1, 1, 0, 0, 0}},      {2958465.5, {9999, 12, 31, 12, 0, 0}},
  };
  for (const auto& c : cases) {
    const CalendarTime parts = SplitAutomationDate(c.value);
    EXPECT_EQ(parts.year, c.parts.year) << c.value;
    EXPECT_EQ(parts.month, c.parts.month) << c.value;
    EXPECT_EQ(parts.day, c.parts.day) << c.value;
    EXPECT_EQ(parts.hour, c.parts.hour) << c.value;
    EXPECT_EQ(parts.minute, c.parts.minute) << c.value;
    EXPECT_EQ(parts.second, c.parts.second) << c.value;
  }
}

// 2958465.999999999 still lies on the last day of 9999, but rounding to the second would carry it
// into year 10000, so it fails as well.
TEST(SplitAutomationDate, OutsideTheCalendarIsOverflow) {
  for (double value :
       {2958466.0, 2958465.999999999, -657435.0, 1e300, std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(FailsWith(automation::runtime::kOverflow, [&] { SplitAutomationDate(value); }))
        << value;
  }
}

TEST(MakeAutomationDate, BuildsDatesOnTheMinute) {
  EXPECT_DOUBLE_EQ(*MakeAutomationDate(2002, 3, 14, 9, 5), 37329.0 + 545.0 / 1440.0);
  // Six hours are a quarter day, taken away from -1 rather than added to it.
  EXPECT_DOUBLE_EQ(*MakeAutomationDate(1899, 12, 29, 6, 0), -1.25);
  EXPECT_EQ(*MakeAutomationDate(1899, 12, 30, 0, 0), 0.0);
  EXPECT_EQ(*MakeAutomationDate(2000, 2, 29, 0, 0), 36585.0);
  EXPECT_EQ(*MakeAutomationDate(100, 1, 1, 0, 0), -657434.0);
  EXPECT_EQ(*MakeAutomationDate(9999, 12, 31, 0, 0), 2958465.0);
}

// Years 0 to 29 fall in the 2000s and 30 to 99 in the 1900s; 29 and 30 test the boundary. Year 100
// is taken as written, as the test above shows.
TEST(MakeAutomationDate, ReadsTwoDigitYearsAsThePlatformDoes) {
  EXPECT_EQ(*MakeAutomationDate(2, 3, 14, 0, 0), *MakeAutomationDate(2002, 3, 14, 0, 0));
  EXPECT_EQ(*MakeAutomationDate(29, 1, 1, 0, 0), *MakeAutomationDate(2029, 1, 1, 0, 0));
  EXPECT_EQ(*MakeAutomationDate(30, 1, 1, 0, 0), *MakeAutomationDate(1930, 1, 1, 0, 0));
  EXPECT_EQ(*MakeAutomationDate(99, 1, 1, 0, 0), *MakeAutomationDate(1999, 1, 1, 0, 0));
}

// Bad parts give an empty result instead of an error, and nothing is carried over: 24:00 does not
// become the next day. 1900 is refused a 29 February although it divides by 4.
TEST(MakeAutomationDate, RefusesPartsThatAreNoDate) {
  const struct {
    int year, month, day, hour, minute;
  } cases[] = {{2002, 13, 1, 0, 0},  {2002, 0, 1, 0, 0},   {2002, 3, 0, 0, 0},
               {2001, 2, 29, 0, 0},  {1900, 2, 29, 0, 0},  {2002, 4, 31, 0, 0},
               {2002, 3, 14, 24, 0}, {2002, 3, 14, -1, 0}, {2002, 3, 14, 0, 60},
               {10000, 1, 1, 0, 0},  {-5, 1, 1, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_FALSE(MakeAutomationDate(c.year, c.month, c.day, c.hour, c.minute).has_value())
        << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
  }
}

TEST(AutomationDate, SplitUndoesMake) {
  for (double day : {-657434.0, -1000.0, -1.0, 0.0, 1.0, 37329.0, 2958465.0}) {
    // Midnight, the first minute, 09:05 and 23:59, the last minute of a day.
    for (int minutes : {0, 1, 545, 1439}) {
      const CalendarTime parts =
          SplitAutomationDate(day < 0 ? day - minutes / 1440.0 : day + minutes / 1440.0);
      const auto again =
          MakeAutomationDate(parts.year, parts.month, parts.day, parts.hour, parts.minute);
      ASSERT_TRUE(again.has_value());
      // The time moves away from zero, hence the minus for negative days. The tolerance of 1e-9
      // day is under a tenth of a millisecond, far below the minute that MakeAutomationDate works
      // in.
      EXPECT_NEAR(*again, day < 0 ? day - minutes / 1440.0 : day + minutes / 1440.0, 1e-9)
          << day << " + " << minutes << " min";
    }
  }
}

}  // namespace
}  // namespace calvex
