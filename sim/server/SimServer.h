// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/ControllerModel.h"

namespace brellix::sim {

class ServeTransport;

// Where --tcp says to listen: an IPv4 address and a port (0: any free one).
struct ListenAddress {
  std::string host;
  std::uint16_t port = 0;
};
// "HOST:PORT", or nothing when it is not of that form (the host is checked by the system).
std::optional<ListenAddress> ParseListenAddress(const std::string& hostAndPort);
// What a --tcp that is not of that form is told.
inline constexpr const char* kListenAddressForm =
    "brellix-sim: --tcp expects HOST:PORT, e.g. 127.0.0.1:5000\n";

// Serves one simulated controller on a pseudo-terminal or a TCP port in real, monotonic time.
// Prints the device path (or HOST:PORT) as the first line of standard output, then serves until
// SIGINT or SIGTERM arrives or standard input, when it is a pipe, closes (unless told to ignore
// standard input).
// Lines of standard input set a fault of the line ("fault=silence,fault-after=SF,fault-at=3")
// or clear it ("clear"), and "state" prints the settings a test checks and the records
// streamed so far. With the fault "gone" a pseudo-terminal closes and the
// server ends; a TCP client is dropped, and the next one finds the device back.
class SimServer {
 public:
  SimServer(ControllerModel& model, bool watchStdin);

  // Whether this system can serve on a pseudo-terminal (Linux) or on TCP alone (Windows).
  static bool ServesPty();

  // Returns the process exit code.
  int ServePty(const std::string& linkPath);
  int ServeTcp(const std::string& hostAndPort);
  // The loop every system's transport is served by (SimServer.cpp), until the transport says
  // to stop; the exit code.
  int Serve(ServeTransport& transport);

 private:
  void Control(const std::string& line);
  double Now() const;

  ControllerModel& model_;
  bool watchStdin_;
};

}  // namespace brellix::sim
