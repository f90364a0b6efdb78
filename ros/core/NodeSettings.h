// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <stdexcept>
#include <string>

namespace brellix::node {

// What the node publishes: forces in newtons and torques in newton-metres, converted from the
// units of the active tool frame's calibration, or the controller's counts as they are.
enum class OutputUnits { kNewtons, kCounts };
// How records travel on the line: binary (with a checksum, the fastest) or ASCII.
enum class RecordFormat { kBinary, kAscii };

// A setting the node cannot work with; the message names the setting and says what it takes.
class SettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How one node drives its controller. The ROS parameters of the node (~port, ~rate, ...) map
// one to one on these fields.
struct NodeSettings {
  std::string port;         // any port name the library opens: a device, tcp://host:port, sim:
  std::string portOptions;  // "115200,n,8,1"; empty for the port's default
  std::string frameId = "ft_sensor";
  int sampleFrequency = 0;  // samples a second; 0 keeps the controller's
  OutputUnits units = OutputUnits::kNewtons;
  int toolFrame = -1;  // -1 keeps the controller's active frame
  bool biasOnStart = false;
  RecordFormat format = RecordFormat::kBinary;
  double reconnectSeconds = 1.0;  // between attempts to reach a controller that went away
  std::string commandLog;         // a file for every line sent to the controller; empty: none
};

// "calibrated" (also "newtons") or "counts".
OutputUnits ParseOutputUnits(const std::string& text);
// "binary" or "ascii".
RecordFormat ParseRecordFormat(const std::string& text);
std::string Name(OutputUnits units);
std::string Name(RecordFormat format);

// Refuses settings that cannot work, before anything is opened, naming the parameter.
void CheckSettings(const NodeSettings& settings);

}  // namespace brellix::node
