// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace brellix::cli::dashboard {

// Who may see the dashboard. The URL the command prints carries a link token that opens the
// page once: the page trades it for a session (a cookie the browser keeps, out of reach of the
// page's scripts), and the token is dead from then on, so the copy in the browser's history or
// in a shell's scrollback opens nothing. More links are made on request (Enter at the
// terminal); sessions last as long as the dashboard runs.
class AccessKeys {
 public:
  // Unused links kept at once; making another lets the oldest lapse.
  static constexpr std::size_t kOpenLinks = 8;
  // Sessions at once; trading another ends the oldest.
  static constexpr std::size_t kSessions = 64;
  // Spent links remembered, to tell a link used again from one that never was.
  static constexpr std::size_t kSpentLinks = 64;

  // A new link token.
  std::string NewLink();

  enum class Trade { kTraded, kSpent, kUnknown };
  struct Traded {
    Trade outcome = Trade::kUnknown;
    std::string session;  // the new session when traded
  };
  // Spends a link token for a session.
  Traded TradeLink(std::string_view link);

  bool IsSession(std::string_view value) const;

 private:
  // Whether `keys` holds `value`, compared in a time that tells nothing of near misses.
  static bool Holds(const std::deque<std::string>& keys, std::string_view value);

  mutable std::mutex mutex_;
  std::deque<std::string> links_;
  std::deque<std::string> spent_;
  std::deque<std::string> sessions_;
};

}  // namespace brellix::cli::dashboard
