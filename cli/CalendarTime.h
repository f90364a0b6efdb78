// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <ctime>
#include <optional>

// The calendar time of a moment, in the local time zone and in UTC: one file per system
// (localtime_r on Linux, localtime_s on Windows).
namespace brellix::cli {

std::optional<std::tm> LocalTimeOf(std::time_t seconds);
std::optional<std::tm> UtcTimeOf(std::time_t seconds);

}  // namespace brellix::cli
