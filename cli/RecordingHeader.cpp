// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "RecordingHeader.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

#include "CalendarTime.h"
#include "ControlNames.h"
#include "Output.h"
#include "Settings.h"

namespace brellix::cli {
namespace {

// One line of the header; the controller's texts and the port name show their control
// characters by name, so no value can end its line early.
std::string Line(const std::string& key, const std::string& value) {
  return "# " + key + ": " + ShowControls(value);
}

std::string BiasCommands(const std::vector<std::string>& commands) {
  if (commands.empty()) return "none";
  std::string text;
  for (const std::string& command : commands) text += (text.empty() ? "" : ", ") + command;
  return text;
}

// What is known of one controller of the recording; its name under `portKey`, the rest under
// keys that start with `prefix`.
void PortLines(std::vector<std::string>& lines, const RecordedPort& port,
               const std::string& portKey, const std::string& prefix) {
  Session& session = port.session;
  Controller& c = port.controller;
  const Units& units = port.units;
  auto add = [&](const std::string& key, const std::string& value) {
    lines.push_back(Line(prefix + key, value));
  };
  const std::string unknown = "unknown: the controller was not restarted in this run";
  lines.push_back(Line(portKey, session.Options().port));
  add("restarted", session.FirmwareText().empty() ? "no" : "yes");
  add("firmware-version", session.FirmwareText().empty() ? unknown : session.FirmwareText());
  // The calibration information needs the generation, which the restart tells.
  if (c.FirmwareVersion() > 0) {
    try {
      std::vector<std::pair<std::string, std::string>> calibration = {
          {"serial-number", c.SerialNumber()},
          {"force-units", c.ForceUnits()},
          {"torque-units", c.TorqueUnits()},
          {"counts-per-force", Shortest(c.CountsPerForce())},
          {"counts-per-torque", Shortest(c.CountsPerTorque())},
      };
      for (const auto& [key, value] : calibration) add(key, value);
    } catch (const automation::Error& e) {
      // A recording in counts is still worth having; the file says what is missing and why.
      add("calibration", "unknown: " + ErrorText(e));
    }
  } else {
    add("calibration", unknown);
  }
  add("units", units.IsCalibrated()
                   ? "cal: forces in " + units.Unit(0) + ", torques in " + units.Unit(3)
                   : "counts");
  // The settings by the names and values of get and set.
  for (const char* name : {"sample-frequency", "data-mode", "data-type", "checksum", "axes"}) {
    add(name, FindSetting(name).get(c).text);
  }
  const std::vector<std::string>& biases = session.BiasCommands();
  add("bias-applied", !biases.empty() && biases.back() == "bias" ? "yes" : "no");
  add("bias-commands", BiasCommands(biases));
}

}  // namespace

std::vector<std::string> RecordingHeader(const std::vector<RecordedPort>& ports,
                                         const std::string& timeMeaning) {
  const bool several = ports.size() > 1;
  std::vector<std::string> lines;
  lines.push_back("# brellix " + ports.front().controller.version() + " stream" +
                  (several ? " of " + std::to_string(ports.size()) + " controllers" : "") +
                  "; the lines that start with # describe the recording");
  lines.push_back(Line("time", !timeMeaning.empty() ? timeMeaning
                               : several ? "seconds since the start, when this host received the "
                                           "record, on one clock for every port"
                                         : "seconds since the start, when this host received the "
                                           "record"));
  if (several) {
    lines.push_back(Line("port", "the port the record came from; port-1 to port-" +
                                     std::to_string(ports.size()) + " below describe each"));
  }
  for (std::size_t i = 0; i < ports.size(); ++i) {
    const std::string key = several ? "port-" + std::to_string(i + 1) : "port";
    PortLines(lines, ports[i], key, several ? key + "-" : "");
  }
  return lines;
}

std::string StartLine() {
  return StartLine(std::chrono::system_clock::now());
}

std::string StartLine(std::chrono::system_clock::time_point now) {
  using std::chrono::system_clock;
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  char date[32] = "";
  char zone[8] = "";
  if (const std::optional<std::tm> local = LocalTimeOf(seconds)) {
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &*local);
    std::strftime(zone, sizeof zone, "%z", &*local);  // "+0100"
  }
  std::string offset = zone;
  if (offset.size() == 5) offset.insert(3, ":");
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(millis));
  return Line("start", std::string(date) + fraction + offset);
}

}  // namespace brellix::cli
