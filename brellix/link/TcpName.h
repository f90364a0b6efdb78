// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brellix {

struct TcpAddress {
  std::string host;  // a name, an IPv4 address, or an IPv6 address without its brackets
  std::string port;  // decimal, 1 to 65535
};

// The host and port of "tcp://host:port" or "tcp://[v6 address]:port"; nothing when malformed.
std::optional<TcpAddress> ParseTcpName(std::string_view name);

// What a malformed name is told.
inline constexpr const char* kTcpNameForm =
    "A TCP port is named tcp://HOST:PORT (tcp://[ADDRESS]:PORT for IPv6), the port from 1 to "
    "65535.";

// Why a TCP line ended, when the device server closed it: a server that serves one client at a
// time takes the next and closes it at once while it has another.
inline std::string ServerClosedReason(bool receivedAny) {
  return receivedAny ? "the device server closed the connection"
                     : "the device server closed the connection before anything came on it: it "
                       "may serve one client at a time and have another";
}

}  // namespace brellix
