// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace brellix::cli::dashboard {

// Which tab of the browser may change the controllers. Every tab that has the token may look;
// the first one that claims the right to write gets a key of its own, and keeps it while its
// event stream stays open (the tab lives). When that tab closes, reloads or gives the key back,
// the next tab that claims becomes the writer. A key that never opens an event stream lapses.
class WriterClaim {
 public:
  // `changed` is called (outside the lock) whenever the writer comes or goes.
  explicit WriterClaim(std::function<void()> changed, double unattachedSeconds = 10.0);

  // A new key, or nothing while another tab holds the claim. `now` is in seconds on any
  // steady clock, the same for every call.
  std::optional<std::string> Claim(double now);
  // An event stream that shows the key opened; false when the key is not the writer's.
  bool Attach(const std::string& key);
  // One of them closed; with the last one the claim ends.
  void Detach(const std::string& key);
  // The writer gives the claim back (its tab is going away); false for any other key.
  bool Release(const std::string& key);

  // The key of the tab that holds the claim now.
  bool IsWriter(const std::string& key, double now) const;
  bool Held(double now) const;

 private:
  bool HeldLocked(double now) const;
  bool IsWriterLocked(const std::string& key) const;

  std::function<void()> changed_;
  double unattachedSeconds_;
  mutable std::mutex mutex_;
  std::string key_;  // empty: nobody holds the claim
  double claimedAt_ = 0.0;
  int streams_ = 0;
  bool everAttached_ = false;
};

}  // namespace brellix::cli::dashboard
