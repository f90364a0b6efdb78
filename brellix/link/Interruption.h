// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <atomic>

namespace brellix {

// A host's request that the long write running on a controller stop (Controller::Interrupt).
// It may be made from anywhere: a signal handler, another thread, the user interface's Yield.
// The write takes it at its next point where the controller is left consistent; a request made
// while no long write runs waits for the next one.
class Interruption {
 public:
  void Request() noexcept { requested_.store(true, std::memory_order_relaxed); }
  bool Pending() const noexcept { return requested_.load(std::memory_order_relaxed); }
  // True once for each request: the write that takes it stops.
  bool Take() noexcept { return requested_.exchange(false, std::memory_order_relaxed); }

 private:
  // A lock-free flag, so that a signal handler may set it.
  std::atomic<bool> requested_{false};
  static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace brellix
