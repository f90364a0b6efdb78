// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace brellix::cli::dashboard {

// Which connections the dashboard keeps when more come than it serves. A connection is
// unproven until one of its requests carries a session of the page: anyone who can reach the
// port can open such connections, and they are capped, per client address and in all, by
// closing the oldest ones. A connection younger than the grace period is spared, so that one
// that was just accepted gets the moment its header needs: in a burst of new connections the
// cap is exceeded for that moment, up to the burst limit, past which new ones are refused. A
// connection of the page is never closed to make room: whatever else connects, the page keeps
// the connections it has.
//
// The ages are the numbers the connections were admitted with, in order; `now` is seconds on
// any steady clock. Not locked: the server's one thread owns it.
class ConnectionBudget {
 public:
  struct Limits {
    std::size_t unprovenPerPeer = 64;
    std::size_t unproven = 128;
    std::size_t burst = 512;
    std::size_t proven = 64;
    double graceSeconds = 0.5;
  };

  explicit ConnectionBudget(Limits limits);

  struct Admission {
    std::uint64_t id = 0;  // 0: refused (past the burst limit, every other one is young)
    std::optional<std::uint64_t> evict;  // an older unproven connection to close for it
  };
  // A new connection from `peer`.
  Admission Admit(const std::string& peer, double now);
  // One of its requests carried the page's session: it leaves the unproven ones. False when the
  // page already holds as many connections as it may (this one is then closed).
  bool Prove(std::uint64_t id);
  void Remove(std::uint64_t id);

  std::size_t Unproven() const { return unproven_.size(); }
  std::size_t Proven() const { return provenIds_.size(); }

 private:
  struct Entry {
    std::string peer;
    double admitted = 0.0;
  };
  // The oldest unproven connection of `peer` (all peers when empty) past the grace period.
  std::optional<std::uint64_t> OldestEvictable(const std::string* peer, double now) const;

  Limits limits_;
  std::uint64_t next_ = 1;
  std::map<std::uint64_t, Entry> unproven_;  // by age
  std::map<std::string, std::size_t> perPeer_;
  std::set<std::uint64_t> provenIds_;
};

}  // namespace brellix::cli::dashboard
