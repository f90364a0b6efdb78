#pragma once

#include <memory>
#include <string>
#include <vector>

#include "HostClock.h"
#include "dashboard/Changes.h"
#include "dashboard/Listen.h"
#include "dashboard/PageBoard.h"
#include "dashboard/Station.h"
#include "dashboard/Uploads.h"
#include "dashboard/WriterClaim.h"

namespace brellix::cli::dashboard {

// What the server serves and whom it lets change what.
struct ServerParts {
  std::vector<Station*> stations;
  PageBoard* board = nullptr;
  WriterClaim* claim = nullptr;
  Changes* changes = nullptr;
  const HostClock* clock = nullptr;
  Uploads* uploads = nullptr;
  std::string token;
};

// The dashboard's HTTP server: the page and its files, the event stream that carries the
// controllers' state and records to it, the CSV download, and the requests of the writing tab.
// Every request must name this server in its Host header; reading data needs the token, and
// every request that changes something needs the token in a header plus the writer's key.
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
