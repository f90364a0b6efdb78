// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

#include "sim/ControllerModel.h"

namespace brellix::sim {

// Serves one simulated controller on a pseudo-terminal or a TCP port in real, monotonic time.
// Prints the device path (or HOST:PORT) as the first line of standard output, then serves until
// SIGINT or SIGTERM arrives or standard input, when it is a pipe, closes (unless told to ignore
// standard input).
// On Linux, lines of standard input set a fault of the line ("fault=silence,fault-after=SF,
// fault-at=3") or clear it ("clear"), and "state" prints the settings a test checks and the
// records streamed so far. With the fault "gone" a pseudo-terminal closes and the
// server ends; a TCP client is dropped, and the next one finds the device back.
class SimServer {
 public:
  SimServer(ControllerModel& model, bool watchStdin);

  // Whether this system can serve on a pseudo-terminal (Linux) or on TCP alone (Windows).
  static bool ServesPty();

  // Returns the process exit code.
  int ServePty(const std::string& linkPath);
  int ServeTcp(const std::string& hostAndPort);

 private:
  int Serve(int dataFd, int listenFd);
  void Control(const std::string& line);
  double Now() const;

  ControllerModel& model_;
  bool watchStdin_;
};

}  // namespace brellix::sim
