// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "SocketNames.h"  // this system's, link/posix/ or link/windows/
#include "link/TcpName.h"

namespace brellix {

// How trying one of the host's addresses ended.
struct ConnectAttempt {
  enum class Outcome { kConnected, kNoSocket, kRefused, kFailed, kNoAnswer };
  Outcome outcome = Outcome::kNoAnswer;
  std::string error;  // the system's words, for kNoSocket and kFailed
};

// Looks the host of `address` up and tries its addresses in turn until one connects or `seconds`
// pass; the connected socket, or `none` with `why` saying, in the words users see, why none
// connected. `attempt(address, giveUpAt, socket)` is the system's: it makes a non-blocking
// socket for the address and connects it by `giveUpAt`, closing it when it fails.
template <typename Socket, typename Attempt>
Socket ConnectToHost(const TcpAddress& address, double seconds, Socket none, std::string& why,
                     Attempt attempt) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string where = address.host + ":" + address.port;
  if (int error = ::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found)) {
    why = "Host not found: " + address.host + " (" + AddressLookupError(error) + ").";
    return none;
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
  why = "No answer from " + where + " within " + std::to_string(static_cast<int>(seconds)) +
        " seconds.";

  using Steady = std::chrono::steady_clock;
  const auto giveUpAt = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                            std::chrono::duration<double>(seconds));
  for (const addrinfo* a = list.get(); a != nullptr; a = a->ai_next) {
    Socket socket = none;
    const ConnectAttempt result = attempt(*a, giveUpAt, socket);
    switch (result.outcome) {
      case ConnectAttempt::Outcome::kConnected:
        return socket;
      case ConnectAttempt::Outcome::kNoSocket:
        why = "No socket for " + where + ": " + result.error + ".";
        continue;
      case ConnectAttempt::Outcome::kRefused:
        why = "Connection refused by " + where + ": no server listens there.";
        break;
      case ConnectAttempt::Outcome::kFailed:
        why = "No connection to " + where + ": " + result.error + ".";
        break;
      case ConnectAttempt::Outcome::kNoAnswer:
        break;
    }
    if (Steady::now() >= giveUpAt) break;
  }
  return none;
}

}  // namespace brellix
