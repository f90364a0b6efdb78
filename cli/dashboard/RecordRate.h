// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "dashboard/Ring.h"

namespace brellix::cli::dashboard {

// The number of the first item of `ring` stamped at `time` or later (Next() when none is).
// The items' `time` fields must rise from the oldest to the newest, as a stream's arrivals do.
template <class T>
std::uint64_t FirstSince(const Ring<T>& ring, double time) {
  std::uint64_t low = ring.First();
  std::uint64_t high = ring.Next();
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (ring.At(middle).time >= time) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// How fast a stream delivers records now: those that arrived within the last second, per
// second, or since the stream started while it is younger than that. A stream that stalls
// shows its rate falling to 0 instead of the last one it had. Unknown (nothing) while no
// stream runs and for its first quarter of a second, when a few records would give a number
// that means nothing.
struct RecordRate {
  static constexpr double kWindowSeconds = 1.0;
  static constexpr double kShortestSeconds = 0.25;

  template <class T>
  static std::optional<double> Of(const Ring<T>& ring, std::optional<double> streamStart,
                                  double now) {
    if (!streamStart) return std::nullopt;
    const double span = std::min(kWindowSeconds, now - *streamStart);
    if (span < kShortestSeconds) return std::nullopt;
    const std::uint64_t first = FirstSince(ring, now - span);
    return static_cast<double>(ring.Next() - first) / span;
  }
};

}  // namespace brellix::cli::dashboard
