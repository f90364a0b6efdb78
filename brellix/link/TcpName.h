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

}  // namespace brellix
