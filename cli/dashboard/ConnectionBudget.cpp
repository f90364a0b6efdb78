// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/ConnectionBudget.h"

namespace brellix::cli::dashboard {

ConnectionBudget::ConnectionBudget(Limits limits) : limits_(limits) {}

// Ids rise with each admission and the map is sorted by id, so the walk goes from oldest to
// youngest and can stop at the first entry within the grace period. This needs `now` never to run
// backwards between calls.
std::optional<std::uint64_t> ConnectionBudget::OldestEvictable(const std::string* peer,
                                                               double now) const {
  for (const auto& [id, entry] : unproven_) {
    if (now - entry.admitted < limits_.graceSeconds) return std::nullopt;  // the rest are younger
    if (peer == nullptr || entry.peer == *peer) return id;
  }
  return std::nullopt;
}

ConnectionBudget::Admission ConnectionBudget::Admit(const std::string& peer, double now) {
  Admission admission;
  const auto found = perPeer_.find(peer);
  const std::size_t ofPeer = found == perPeer_.end() ? 0 : found->second;
  if (ofPeer >= limits_.unprovenPerPeer) {
    admission.evict = OldestEvictable(&peer, now);
  } else if (unproven_.size() >= limits_.unproven) {
    // Room is made at the cost of the client that holds the most.
    std::string greediest;
    // The strict comparison below settles a tie for the first address in map order.
    std::size_t most = 0;
    for (const auto& [name, count] : perPeer_) {
      if (count > most) {
        most = count;
        greediest = name;
      }
    }
    admission.evict = OldestEvictable(&greediest, now);
    if (!admission.evict) admission.evict = OldestEvictable(nullptr, now);
  }
  if (admission.evict) {
    // The evicted id is forgotten here already; the caller has only the connection to close, and a
    // later Remove of that id does nothing.
    Remove(*admission.evict);
  } else if (unproven_.size() >= limits_.burst) {
    // The id is still 0, which no connection gets because next_ starts at 1.
    return admission;
  }
  admission.id = next_++;
  unproven_[admission.id] = Entry{peer, now};
  ++perPeer_[peer];
  return admission;
}

bool ConnectionBudget::Prove(std::uint64_t id) {
  auto it = unproven_.find(id);
  // Proving a connection again succeeds without counting it twice; an unknown id fails.
  if (it == unproven_.end()) return provenIds_.count(id) > 0;
  if (provenIds_.size() >= limits_.proven) return false;
  // Addresses with no unproven connection left are erased, so perPeer_ does not grow with every
  // client ever seen.
  if (--perPeer_[it->second.peer] == 0) perPeer_.erase(it->second.peer);
  unproven_.erase(it);
  provenIds_.insert(id);
  return true;
}

void ConnectionBudget::Remove(std::uint64_t id) {
  auto it = unproven_.find(id);
  if (it != unproven_.end()) {
    if (--perPeer_[it->second.peer] == 0) perPeer_.erase(it->second.peer);
    unproven_.erase(it);
    return;
  }
  provenIds_.erase(id);
}

}  // namespace brellix::cli::dashboard
