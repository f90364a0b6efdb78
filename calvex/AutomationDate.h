// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <optional>

namespace calvex {

// An automation date is a double counting days since 30 December 1899 00:00; the fraction is
// the time of day, taken as a positive offset within the day also for days before that date
// (-1.25 is 29 December 1899 06:00). Its calendar runs from the year 100 to the year 9999.
struct CalendarTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The calendar parts, to the nearest second; run-time error 6 for a value outside the
// calendar.
CalendarTime SplitAutomationDate(double value);

// The date of valid calendar parts (seconds 0), or nothing when they do not form a date and
// time. Two-digit years read as 1930..2029, as the platform reads them.
std::optional<double> MakeAutomationDate(int year, int month, int day, int hour, int minute);

}  // namespace calvex
