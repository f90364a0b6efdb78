// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "CalendarTime.h"

namespace brellix::cli {

// Breaks a time into local or UTC fields; Microsoft's calls take the result first and return an
// error number, where zero means success.
std::optional<std::tm> LocalTimeOf(std::time_t seconds) {
  std::tm local{};
  if (localtime_s(&local, &seconds) != 0) return std::nullopt;
  return local;
}

std::optional<std::tm> UtcTimeOf(std::time_t seconds) {
  std::tm utc{};
  if (gmtime_s(&utc, &seconds) != 0) return std::nullopt;
  return utc;
}

}  // namespace brellix::cli
