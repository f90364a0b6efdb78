// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "dashboard/ConnectionBudget.h"
#include "dashboard/Http.h"

namespace brellix::cli::dashboard {

class Connection;

// The dashboard's HTTP/1.1 server: one thread that waits on every connection at once (Boost.Asio,
// with Boost.Beast reading the requests), so that a client that sends slowly, or never reads,
// costs a little memory and nothing of anyone else's time. Every wait on a client has a
// deadline; a header is read whole, within its limits of time and size, before the handler
// decides anything; a body is read only when the handler asks for it, piece by piece into the
// handler's sink, and is otherwise thrown away unread (a bounded amount, so that the client
// hears the refusal) with the connection closed. Connections are admitted by the
// ConnectionBudget: the page's own are kept whatever else connects.
class HttpServer {
 public:
  struct Limits {
    std::size_t headerBytes = 16 * 1024;
    // From a connection's start, or the end of its last answer, until its next header is in.
    std::chrono::seconds headerTime{10};
    // The same for a connection of the page, which a browser keeps open between requests.
    std::chrono::seconds pageIdleTime{60};
    // A body that sends nothing for this long is given up.
    std::chrono::seconds bodyIdleTime{15};
    // A client that takes nothing of a response for this long is given up.
    std::chrono::seconds writeTime{15};
    // What is read and thrown away of a refused request's body before the connection closes:
    // on a connection of the page, enough for it to hear why its file was refused; on any
    // other, a little, so that a stranger's flood costs no more than its header.
    std::uint64_t drainBytes = 32 * 1024 * 1024;
    std::uint64_t strangerDrainBytes = 256 * 1024;
    std::chrono::seconds drainTime{3};
    ConnectionBudget::Limits connections;
  };

  explicit HttpServer(HttpHandler& handler);
  HttpServer(HttpHandler& handler, Limits limits);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Takes the address (a numeric one, or a name looked up here); returns the port, the one
  // chosen when 0 was asked for. Throws std::runtime_error saying why it cannot be had: above
  // all, another program listening there already.
  int Listen(const std::string& host, int port);
  // Serves until Stop.
  void Run();
  // From any thread: every connection closes and Run returns.
  void Stop();

 private:
  struct Impl;
  friend class Connection;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brellix::cli::dashboard
