// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/TcpName.h"

#include <charconv>

namespace brellix {
namespace {

constexpr std::string_view kPrefix = "tcp://";

// The end pointer must reach the last character, since from_chars stops quietly at the "x" of
// "80x".
bool ValidPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  int value = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  return ec == std::errc() && end == port.data() + port.size() && value >= 1 && value <= 65535;
}

}  // namespace

std::optional<TcpAddress> ParseTcpName(std::string_view name) {
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  std::string_view rest = name.substr(kPrefix.size());
  TcpAddress address;
  std::string_view port;
  if (!rest.empty() && rest.front() == '[') {
    auto close = rest.find(']');
    if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
      return std::nullopt;
    // For "[::1]:4000" close is 4, so the host is the 3 characters "::1" and the port starts at 6.
    address.host = std::string(rest.substr(1, close - 1));
    port = rest.substr(close + 2);
  } else {
    auto colon = rest.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    address.host = std::string(rest.substr(0, colon));
    // An IPv6 address without brackets is refused, as its last group could not be told from a
    // port.
    if (address.host.find(':') != std::string::npos) return std::nullopt;
    port = rest.substr(colon + 1);
  }
  if (address.host.empty() || !ValidPort(port)) return std::nullopt;
  address.port = std::string(port);
  return address;
}

}  // namespace brellix
