// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <chrono>
#include <string>

namespace brellix::cli {

// A moment in UTC: "2026-01-31T09:15:02.125Z", or for a file name (`compact`) "20260131T091502Z".
std::string UtcText(std::chrono::system_clock::time_point at, bool compact);

// The one clock every record of a run is stamped with (the dashboard's, a stream's of several
// controllers): seconds on the steady clock since the run started, so records of several
// controllers line up and a change of the wall clock moves none of them, plus the wall-clock
// time of that start to place them in the day.
class HostClock {
 public:
  HostClock();

  double Now() const;
  // The wall-clock time of 0 in UTC: "2026-01-31T09:15:02.125Z".
  std::string OriginText() const;
  // The same for a file name: "20260131T091502Z".
  std::string OriginStamp() const;
  // The wall-clock time of a time of this clock.
  std::chrono::system_clock::time_point WallTime(double seconds) const;

 private:
  std::chrono::steady_clock::time_point start_;
  std::chrono::system_clock::time_point origin_;
};

}  // namespace brellix::cli
