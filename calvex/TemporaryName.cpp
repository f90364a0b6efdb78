/*
 * Builds the name from the file name and ten base-32 digits mixed from the clock, the process and
 * a counter.
 */
#include "TemporaryName.h"

#include <atomic>
#include <chrono>

namespace calvex {

std::string TemporaryName(const std::string& fileName, std::uint64_t processId) {
  // Tells apart calls in one process that read the same clock tick.
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t mix =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (processId << 40) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  mix ^= mix >> 31;
  mix *= 0xBF58476D1CE4E5B9ull;
  mix ^= mix >> 29;
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  std::string suffix;
  // The lowest five bits come first: 37 would give "51" and eight zeros.
  for (int i = 0; i < 10; ++i, mix >>= 5) suffix += kDigits[mix & 31];
  return "." + fileName + "." + suffix + ".tmp";
}

}  // namespace calvex
