// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dashboard/Http.h"
#include "dashboard/ServerParts.h"

namespace brellix::cli::dashboard {

// One tab's stream of server-sent events. Each frame (25 a second) it sends what is new: the
// state when anything in it changed, and each controller's records since the last frame, from
// where this tab stands in the controller's ring. A tab that falls behind the ring misses the
// records overwritten meanwhile instead of holding memory for them; the server asks for the
// next frame only once the last one has gone, so a tab that reads slowly holds one frame.
class EventStream : public HttpBodySource {
 public:
  static constexpr std::chrono::milliseconds kFrame{40};
  // A new tab starts with the records of the last seconds, so its plots are full at once.
  static constexpr double kBacklogSeconds = 10.0;
  // At most this many records of one controller go in one event.
  static constexpr std::size_t kMaxBatch = 4096;

  // `writerKey` is the key of the claim this tab holds, or empty for a viewer.
  EventStream(const ServerParts& parts, std::string writerKey);
  ~EventStream() override;
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // The next frame; the end once the dashboard stops.
  Part Next() override;

 private:
  bool Writer() const;

  const ServerParts& parts_;
  std::string writerKey_;
  bool attached_ = false;
  bool started_ = false;
  std::uint64_t version_ = 0;
  bool wasWriter_ = false;
  bool wasHeld_ = false;
  std::vector<std::uint64_t> cursors_;
  std::vector<std::optional<double>> rates_;  // the last rate sent of each controller
  std::chrono::steady_clock::time_point lastWrite_;
};

}  // namespace brellix::cli::dashboard
