// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <memory>

#include "dashboard/Listen.h"
#include "dashboard/ServerParts.h"

namespace brellix::cli::dashboard {

// The dashboard's web server: the page and its files, the event stream that carries the
// controllers' state and records to it, the CSV download, and the requests of the writing tab.
// Every request must name this server in its Host header and is judged by its header alone
// before any of its body is read: seeing anything needs a session of the page (traded for
// the link the command printed), every request that changes something needs the writer's key
// besides and must come from this server's own page, and only the requests that send a file
// have a body, read to a file within a limit of their own.
class DashboardServer {
 public:
  explicit DashboardServer(ServerParts parts);
  ~DashboardServer();
  DashboardServer(const DashboardServer&) = delete;
  DashboardServer& operator=(const DashboardServer&) = delete;

  // Takes the address; returns the port (the one chosen when 0 was asked for). Throws
  // std::runtime_error when the address cannot be had.
  int Bind(const ListenAddress& address);
  // Serves until Stop.
  void Run();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brellix::cli::dashboard
