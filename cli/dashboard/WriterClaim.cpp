// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/WriterClaim.h"

#include "dashboard/Token.h"

namespace brellix::cli::dashboard {

// Keeps at most one key at a time and guards it, its stream count and its claim time with one
// mutex. Claim makes the key, Attach and Detach count its streams, and the last Detach or a
// Release clears it. The callback runs after the lock is let go, so it can call back into this
// object.
WriterClaim::WriterClaim(std::function<void()> changed, double unattachedSeconds)
    : changed_(std::move(changed)), unattachedSeconds_(unattachedSeconds) {}

// Call with mutex_ held. With the default 10 seconds, a key claimed at 5.0 that never had a stream
// is held at 14.9 but not at 15.0.
bool WriterClaim::HeldLocked(double now) const {
  if (key_.empty()) return false;
  if (streams_ > 0) return true;
  // Claimed but its tab never opened the event stream: held only for a short while.
  return !everAttached_ && now - claimedAt_ < unattachedSeconds_;
}

bool WriterClaim::IsWriterLocked(const std::string& key) const {
  return !key_.empty() && SameSecret(key_, key);
}

std::optional<std::string> WriterClaim::Claim(double now) {
  std::string key;
  {
    std::lock_guard lock(mutex_);
    if (HeldLocked(now)) return std::nullopt;
    key_ = RandomToken();
    key = key_;
    claimedAt_ = now;
    streams_ = 0;
    everAttached_ = false;
  }
  if (changed_) changed_();
  return key;
}

bool WriterClaim::Attach(const std::string& key) {
  {
    std::lock_guard lock(mutex_);
    if (!IsWriterLocked(key)) return false;
    ++streams_;
    everAttached_ = true;
  }
  if (changed_) changed_();
  return true;
}

void WriterClaim::Detach(const std::string& key) {
  {
    std::lock_guard lock(mutex_);
    // A late close for a released or replaced key ends here and cannot lower the new writer's
    // count.
    if (!IsWriterLocked(key) || streams_ == 0) return;
    if (--streams_ == 0) key_.clear();
  }
  if (changed_) changed_();
}

bool WriterClaim::Release(const std::string& key) {
  {
    std::lock_guard lock(mutex_);
    if (!IsWriterLocked(key)) return false;
    key_.clear();
    streams_ = 0;
  }
  if (changed_) changed_();
  return true;
}

bool WriterClaim::IsWriter(const std::string& key, double now) const {
  std::lock_guard lock(mutex_);
  return IsWriterLocked(key) && HeldLocked(now);
}

bool WriterClaim::Held(double now) const {
  std::lock_guard lock(mutex_);
  return HeldLocked(now);
}

}  // namespace brellix::cli::dashboard
