// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "HostClock.h"

#include <cstdio>

namespace brellix::cli {

// Tells time for a run from two clocks read once at construction. Now measures from the steady
// reading, while WallTime adds such seconds to the system reading to place them in the day. The
// origin is formatted in UTC here, in a long form or a compact one.
std::string UtcText(std::chrono::system_clock::time_point at, bool compact) {
  using namespace std::chrono;
  // The calendar of the standard library: the same on every system, no time zone consulted.
  const auto millis = floor<milliseconds>(at);
  // Rounds down, not towards zero, so the time of day is never negative: 1 ms before 1970 gives
  // 1969-12-31 and 23:59:59.999.
  const auto day = floor<days>(millis);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{millis - day};
  char text[64];
  // The compact format has no place for the milliseconds; printf ignores the surplus argument.
  std::snprintf(text, sizeof text,
                compact ? "%04d%02u%02uT%02d%02d%02dZ" : "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                static_cast<int>(time.subseconds().count()));
  return text;
}

HostClock::HostClock()
    : start_(std::chrono::steady_clock::now()), origin_(std::chrono::system_clock::now()) {}

double HostClock::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::string HostClock::OriginText() const {
  return UtcText(origin_, false);
}

std::string HostClock::OriginStamp() const {
  return UtcText(origin_, true);
}

std::chrono::system_clock::time_point HostClock::WallTime(double seconds) const {
  // The cast is needed because fractional seconds do not convert implicitly to the system clock's
  // whole ticks; any remainder is cut off.
  return origin_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                       std::chrono::duration<double>(seconds));
}

}  // namespace brellix::cli
