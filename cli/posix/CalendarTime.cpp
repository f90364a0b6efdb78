// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "CalendarTime.h"

namespace brellix::cli {

// Breaks a time into local or UTC fields with the reentrant POSIX calls, which fill the caller's
// own tm; a null result becomes nullopt.
std::optional<std::tm> LocalTimeOf(std::time_t seconds) {
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
  return local;
}

std::optional<std::tm> UtcTimeOf(std::time_t seconds) {
  std::tm utc{};
  if (gmtime_r(&seconds, &utc) == nullptr) return std::nullopt;
  return utc;
}

}  // namespace brellix::cli
