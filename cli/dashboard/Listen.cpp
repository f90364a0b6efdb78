// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/Listen.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "Session.h"

namespace brellix::cli::dashboard {
namespace {

// Splits and checks host names for the dashboard: the address given to --listen, the hosts put
// into URLs, and the Host and Origin headers of requests. SplitHostPort and PortNumber do the
// parsing for both ParseListen and HostRule, so the option and the header follow the same syntax;
// ParseListen turns a failure into a UsageError, while HostRule simply refuses. Names are compared
// in lower case and without IPv6 brackets, and HostRule stores its listen host in that form once.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Unbracketed(const std::string& host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    return host.substr(1, host.size() - 2);
  }
  return host;
}

// The whole text must be one decimal number: "8765" gives 8765, while "", "80x", "-1" and "70000"
// give nothing. A number too large for int is caught by ec.
std::optional<int> PortNumber(const std::string& text) {
  int port = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || port < 0 ||
      port > 65535) {
    return std::nullopt;
  }
  return port;
}

// "name:port", "[v6]:port" or "name" into its two parts; the port is nothing when not given.
bool SplitHostPort(const std::string& text, std::string& host, std::optional<std::string>& port) {
  port.reset();
  if (!text.empty() && text.front() == '[') {
    std::size_t close = text.find(']');
    if (close == std::string::npos) return false;
    // "[::1]:8765" has its bracket at 4, so the host is "::1", the rest ":8765" and the port
    // "8765".
    host = text.substr(1, close - 1);
    std::string rest = text.substr(close + 1);
    if (rest.empty()) return true;
    if (rest.front() != ':') return false;
    // "[::1]:" yields an empty port, not an absent one, and PortNumber then refuses it.
    port = rest.substr(1);
    return true;
  }
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos) {
    host = text;
    return true;
  }
  if (text.find(':') != colon) return false;  // an IPv6 address needs its brackets here
  host = text.substr(0, colon);
  port = text.substr(colon + 1);
  return true;
}

}  // namespace

ListenAddress ParseListen(const std::string& text) {
  ListenAddress address;
  std::string host;
  std::optional<std::string> port;
  if (!SplitHostPort(text, host, port) || host.empty()) {
    throw UsageError("--listen takes HOST:PORT (an IPv6 address in brackets), not " + text);
  }
  address.host = host;
  // Without a port the default of ListenAddress stays, so "localhost" means port 8765.
  if (port) {
    std::optional<int> number = PortNumber(*port);
    if (!number) throw UsageError("--listen: " + *port + " is not a port number (0 to 65535)");
    address.port = *number;
  }
  return address;
}

bool IsAddressLiteral(const std::string& host) {
  std::string bare = Unbracketed(host);
  // Large enough for either family: inet_pton writes 4 bytes for IPv4 and 16 for IPv6.
  unsigned char buffer[16];
  return ::inet_pton(AF_INET, bare.c_str(), buffer) == 1 ||
         ::inet_pton(AF_INET6, bare.c_str(), buffer) == 1;
}

bool IsLoopback(const std::string& host) {
  std::string bare = Lower(Unbracketed(host));
  if (bare == "localhost" || bare == "::1") return true;
  in_addr v4{};
  return ::inet_pton(AF_INET, bare.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

std::string UrlHost(const std::string& host) {
  // Brackets come off first so that "[::1]" does not end up with two pairs.
  std::string bare = Unbracketed(host);
  return bare.find(':') != std::string::npos ? "[" + bare + "]" : bare;
}

std::vector<std::string> UrlHosts(const std::string& host) {
  const std::string bare = Unbracketed(host);
  const bool allV4 = bare == "0.0.0.0";
  const bool all = allV4 || bare == "::";
  if (!all) return {UrlHost(host)};
  std::vector<std::string> hosts = {"127.0.0.1"};
  if (!allV4) hosts.push_back("[::1]");
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return hosts;
  for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    // getifaddrs lists interfaces without an address too, with a null ifa_addr that must not be
    // read. Loopback is skipped because its addresses are in the list already.
    if (i->ifa_addr == nullptr || (i->ifa_flags & IFF_UP) == 0 ||
        (i->ifa_flags & IFF_LOOPBACK) != 0) {
      continue;
    }
    char text[INET6_ADDRSTRLEN] = "";
    if (i->ifa_addr->sa_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
      if (::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text)) hosts.push_back(text);
    } else if (i->ifa_addr->sa_family == AF_INET6 && !allV4) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
      if (IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr)) continue;
      if (::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text)) {
        hosts.push_back("[" + std::string(text) + "]");
      }
    }
  }
  ::freeifaddrs(list);
  std::sort(hosts.begin() + 1, hosts.end());
  hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
  return hosts;
}

HostRule::HostRule(std::string listenHost, int port)
    : listenHost_(Lower(Unbracketed(listenHost))), port_(port) {}

bool HostRule::HostAllowed(const std::string& hostHeader) const {
  std::string host;
  std::optional<std::string> port;
  if (!SplitHostPort(hostHeader, host, port) || host.empty()) return false;
  // A Host header without a port means HTTP's default, 80, so it passes only when the server
  // listens there.
  std::optional<int> number = port ? PortNumber(*port) : std::optional<int>(80);
  if (!number || *number != port_) return false;
  std::string name = Lower(host);
  return IsAddressLiteral(name) || name == "localhost" || name == listenHost_;
}

bool HostRule::OriginAllowed(const std::string& origin, const std::string& hostHeader) const {
  if (origin.empty()) return true;  // not sent by a browser, or a same-origin request of old
  return origin == "http://" + hostHeader;
}

}  // namespace brellix::cli::dashboard
