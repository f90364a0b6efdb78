// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "TemporaryName.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string_view>

namespace calvex {

namespace {

// The longest file name a folder takes, in bytes (in UTF-16 units on Windows, never fewer).
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kOwnCharacters = 10;
constexpr std::string_view kSuffix = ".tmp";

}  // namespace

TemporaryNameParts TemporaryNamesOf(const std::string& fileName) {
  const std::size_t room = kLongestName - 2 - kOwnCharacters - kSuffix.size();
  std::size_t keep = std::min(fileName.size(), room);
  // Never half a character of UTF-8: a continuation byte is not where a name may end.
  while (keep > 0 && keep < fileName.size() &&
         (static_cast<unsigned char>(fileName[keep]) & 0xC0) == 0x80) {
    --keep;
  }
  return {"." + fileName.substr(0, keep) + ".", kOwnCharacters, std::string(kSuffix)};
}

std::string TemporaryName(const std::string& fileName, std::uint64_t processId) {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t mix =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (processId << 40) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  mix ^= mix >> 31;
  mix *= 0xBF58476D1CE4E5B9ull;
  mix ^= mix >> 29;
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  const TemporaryNameParts parts = TemporaryNamesOf(fileName);
  std::string own;
  for (std::size_t i = 0; i < parts.middle; ++i, mix >>= 5) own += kDigits[mix & 31];
  return parts.prefix + own + parts.suffix;
}

}  // namespace calvex
