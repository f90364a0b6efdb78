// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>
#include <vector>

namespace brellix {

// Other programs that have a serial device open, found in /proc: a program that reads the
// device without taking its lock (cat, a terminal program, a modem manager) takes the
// controller's answers away. The program on the other side of a pseudo-terminal (the one that
// holds its master, such as brellix-sim) is the device's far end, not a rival, and is left
// out; so is this process. Only the processes the user may look into are seen.
struct DeviceHolder {
  int pid = 0;
  std::string name;  // the program's name, "cat"
};

std::vector<DeviceHolder> OtherDeviceHolders(const std::string& path);

// "cat (pid 1234), minicom (pid 99)"
std::string DescribeHolders(const std::vector<DeviceHolder>& holders);

}  // namespace brellix
