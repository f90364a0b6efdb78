// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "RosParameters.h"

namespace brellix::node {
namespace {

// A parameter given with the wrong type is refused: a rate of "fast" or a port of 5 is a
// mistake to report, not one to replace with a default in silence.
template <typename T>
void Read(const ros::NodeHandle& node, const std::string& name, T& value, const char* type) {
  if (!node.hasParam(name)) return;
  if (!node.getParam(name, value)) {
    throw SettingError("~" + name + " must be " + type);
  }
}

}  // namespace

NodeSettings ReadSettings(const ros::NodeHandle& privateNode) {
  NodeSettings settings;
  Read(privateNode, "port", settings.port, "a string");
  Read(privateNode, "port_options", settings.portOptions, "a string");
  Read(privateNode, "frame_id", settings.frameId, "a string");
  Read(privateNode, "rate", settings.sampleFrequency, "a whole number");
  Read(privateNode, "tool_frame", settings.toolFrame, "a whole number");
  Read(privateNode, "bias_on_start", settings.biasOnStart, "true or false");
  Read(privateNode, "reconnect_interval", settings.reconnectSeconds, "a number of seconds");
  Read(privateNode, "command_log", settings.commandLog, "a file name");
  std::string units = Name(settings.units);
  Read(privateNode, "units", units, "a string");
  settings.units = ParseOutputUnits(units);
  std::string format = Name(settings.format);
  Read(privateNode, "data_mode", format, "a string");
  settings.format = ParseRecordFormat(format);
  CheckSettings(settings);
  return settings;
}

}  // namespace brellix::node
