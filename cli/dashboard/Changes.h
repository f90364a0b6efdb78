// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <atomic>
#include <cstdint>

namespace brellix::cli::dashboard {

// Tells the page's event streams that something they show has changed (a controller's state, a
// question, progress, who may write, a recording's size): each stream sends the state again at
// its next frame only when the version moved. Also the dashboard's end, at which every stream
// ends.
class Changes {
 public:
  void Note() { ++version_; }
  std::uint64_t Version() const { return version_; }

  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }

 private:
  std::atomic<std::uint64_t> version_{0};
  std::atomic<bool> stopped_{false};
};

}  // namespace brellix::cli::dashboard
