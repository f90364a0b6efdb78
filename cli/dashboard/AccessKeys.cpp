// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/AccessKeys.h"

#include <algorithm>

#include "dashboard/Token.h"

namespace brellix::cli::dashboard {
namespace {

// New keys go in at the back, so the front is the oldest and is dropped first. A link dropped this
// way never reaches spent_, so trading it later gives kUnknown, not kSpent.
void Keep(std::deque<std::string>& keys, std::string key, std::size_t most) {
  keys.push_back(std::move(key));
  while (keys.size() > most) keys.pop_front();
}

}  // namespace

bool AccessKeys::Holds(const std::deque<std::string>& keys, std::string_view value) {
  // Every key is compared, whichever matches: the time taken says nothing of which one did.
  bool found = false;
  // SameSecret stands left of the ||, because the other way round a match would short-circuit the
  // remaining comparisons.
  for (const std::string& key : keys) found = SameSecret(key, value) || found;
  return found;
}

std::string AccessKeys::NewLink() {
  std::string link = RandomToken();
  std::lock_guard lock(mutex_);
  Keep(links_, link, kOpenLinks);
  return link;
}

AccessKeys::Traded AccessKeys::TradeLink(std::string_view link) {
  Traded traded;
  if (link.empty()) return traded;
  // One lock covers the search, the removal and the new session, so two requests with the same
  // link cannot both trade it.
  std::lock_guard lock(mutex_);
  auto open = std::find_if(links_.begin(), links_.end(),
                           [&](const std::string& key) { return SameSecret(key, link); });
  if (open == links_.end()) {
    if (Holds(spent_, link)) traded.outcome = Trade::kSpent;
    return traded;
  }
  // The key is copied to spent_ before the erase, which invalidates the iterator.
  Keep(spent_, *open, kSpentLinks);
  links_.erase(open);
  traded.outcome = Trade::kTraded;
  traded.session = RandomToken();
  Keep(sessions_, traded.session, kSessions);
  return traded;
}

bool AccessKeys::IsSession(std::string_view value) const {
  if (value.empty()) return false;
  std::lock_guard lock(mutex_);
  return Holds(sessions_, value);
}

}  // namespace brellix::cli::dashboard
