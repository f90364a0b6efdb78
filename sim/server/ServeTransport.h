// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brellix::sim {

// What happened on a transport while the serve loop waited.
struct ServeEvents {
  bool stop = false;        // SIGINT, SIGTERM, Ctrl-C, or standard input closed: the server ends
  bool failed = false;      // the wait itself failed; the transport said why
  std::string control;      // bytes of standard input, lines of control
  std::string received;     // the host's bytes, for the controller
  bool clientLeft = false;  // the client closed its side; the transport let it go
};

// How one system carries the simulated controller's line (server/posix/, server/windows/): a
// pseudo-terminal, or TCP with one client at a time. The serve loop (SimServer.cpp) is the
// same on each.
class ServeTransport {
 public:
  virtual ~ServeTransport() = default;
  virtual bool HasClient() const = 0;
  // What the client takes of `bytes` now, without waiting: how many bytes.
  virtual std::size_t Send(std::string_view bytes) = 0;
  // The device is pulled: a TCP client is dropped (true: the server goes on), a
  // pseudo-terminal goes with the server (false).
  virtual bool DropClient() = 0;
  // Waits until something happens or `timeout` seconds pass (negative: however long it takes),
  // also for the client's line to take more when `sending`. A new client is taken on the way
  // while there is none.
  virtual ServeEvents Wait(double timeout, bool sending) = 0;
};

}  // namespace brellix::sim
