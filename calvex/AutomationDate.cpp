// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "AutomationDate.h"

#include <cmath>

#include "automation/Error.h"

namespace calvex {

namespace {

// Converts between automation dates and calendar parts by way of a day count from 1 January 1970,
// which kEpoch shifts to the automation date's own day 0. Both directions treat the time as an
// offset away from zero, so dates before day 0 need their own sign handling.
constexpr double kSecondsPerDay = 86400.0;
// 1 January 100 and 31 December 9999, as automation dates.
constexpr double kFirstDay = -657434.0;
constexpr double kLastDay = 2958465.0;

// Days since 1 January 1970 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the end of the year; January and
  // February belong to the year before.
  y -= m <= 2 ? 1 : 0;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March: adding -3 wraps in unsigned arithmetic to the intended month number. For
  // 30 December 1899 this gives 275 + 30 - 1 = 304, and the function returns -25569.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2 ? 1 : 0));
}

const long long kEpoch = DaysFromCivil(1899, 12, 30);

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

CalendarTime SplitAutomationDate(double value) {
  // Written as a negated range so that NaN fails too; the bounds also keep the cast below within
  // range.
  if (!(value > kFirstDay - 1.0 && value < kLastDay + 1.0)) {
    throw automation::RuntimeError(automation::runtime::kOverflow);
  }
  long long dayNumber = static_cast<long long>(std::trunc(value));
  auto seconds = static_cast<long long>(
      std::llround(std::fabs(value - static_cast<double>(dayNumber)) * kSecondsPerDay));
  // Rounding can fill the day: 0.999999 gives 86400 seconds, which becomes day 1 at 00:00:00.
  if (seconds >= static_cast<long long>(kSecondsPerDay)) {
    seconds -= static_cast<long long>(kSecondsPerDay);
    ++dayNumber;
  }
  // Needed again after the carry: the last half second of 31 December 9999 rounds into the year
  // 10000.
  if (dayNumber < static_cast<long long>(kFirstDay) ||
      dayNumber > static_cast<long long>(kLastDay)) {
    throw automation::RuntimeError(automation::runtime::kOverflow);
  }
  CalendarTime parts;
  CivilFromDays(kEpoch + dayNumber, parts.year, parts.month, parts.day);
  parts.hour = static_cast<int>(seconds / 3600);
  parts.minute = static_cast<int>(seconds / 60 % 60);
  parts.second = static_cast<int>(seconds % 60);
  return parts;
}

std::optional<double> MakeAutomationDate(int year, int month, int day, int hour, int minute) {
  if (year >= 0 && year < 30) {
    year += 2000;
  } else if (year >= 30 && year < 100) {
    year += 1900;
  }
  // The month is tested before DaysInMonth uses it as a table index.
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
    return std::nullopt;
  }
  const auto dayNumber = static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch);
  const double fraction = (hour * 60.0 + minute) / 1440.0;
  // Before day 0 the time is subtracted: 28 December 1899 18:00 is -2 - 0.75 = -2.75.
  return dayNumber >= 0 ? dayNumber + fraction : dayNumber - fraction;
}

}  // namespace calvex
