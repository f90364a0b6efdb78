// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <string>

namespace brellix::bench {

// What one run of brellix_ros_node streaming from brellix-sim showed a subscriber on the same
// machine.
struct NodeFigures {
  std::uint64_t messages = 0;
  double cpuMicrosecondsPerMessage = 0;  // the node process's, user and system
  double medianLatencyMicroseconds = 0;  // a record's arrival at the node to the callback
  double p99LatencyMicroseconds = 0;
  std::string error;  // empty when the run worked
};

// Starts (once per process) a roscore on a free loopback port and a subscriber in this process,
// then the node on the controller at `device` at `rate` samples a second, and measures
// `seconds` of the stream. The node is stopped again by its process id.
NodeFigures RunNode(const std::string& nodePath, const std::string& device, int rate,
                    double seconds);

}  // namespace brellix::bench
