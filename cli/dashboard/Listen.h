// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>
#include <vector>

namespace brellix::cli::dashboard {

// Where the dashboard takes connections: "HOST:PORT", "[IPv6]:PORT" or a bare "HOST" (port
// 8765); port 0 takes any free one.
struct ListenAddress {
  std::string host = "127.0.0.1";
  int port = 8765;
};

// Throws UsageError naming what is wrong.
ListenAddress ParseListen(const std::string& text);

// 127.0.0.0/8, ::1 or "localhost": reachable from this machine only.
bool IsLoopback(const std::string& host);

// A numeric address (dotted IPv4, or IPv6 with or without its brackets), as opposed to a name
// that the browser had to look up.
bool IsAddressLiteral(const std::string& host);

// The host as it stands in a URL: an IPv6 address in brackets.
std::string UrlHost(const std::string& host);

// The hosts of the URLs that reach a server listening on `host`, as they stand in a URL: the
// host itself, or for every address (0.0.0.0, ::) the loopback address first, then each address
// of the machine's interfaces that are up (IPv4 for 0.0.0.0; IPv6 besides for ::, without the
// link-local ones, which a URL cannot reach without naming the interface).
std::vector<std::string> UrlHosts(const std::string& host);

// Whether a request may be answered, judged by the headers a browser cannot be made to forge
// by another page. A name that is neither an address nor "localhost" nor the host given to
// --listen is refused: a page that had its own name re-pointed at this machine (DNS rebinding)
// sends that name as its Host.
class HostRule {
 public:
  HostRule(std::string listenHost, int port);

  // The Host header: an allowed name with the port listened on.
  bool HostAllowed(const std::string& hostHeader) const;
  // The Origin header of a request that changes something: absent, or this very server as the
  // Host header names it.
  bool OriginAllowed(const std::string& origin, const std::string& hostHeader) const;

 private:
  std::string listenHost_;
  int port_;
};

}  // namespace brellix::cli::dashboard
