// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "NodeSettings.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace brellix::node {

// Turns the node's textual settings into enum values and back, and checks a whole NodeSettings
// before use. Matching is exact, so "Binary" is refused, and failures leave as a SettingError.
// CheckSettings stops at the first value it refuses, so a user with two wrong settings hears of
// them one at a time.
OutputUnits ParseOutputUnits(const std::string& text) {
  if (text == "calibrated" || text == "newtons") return OutputUnits::kNewtons;
  if (text == "counts") return OutputUnits::kCounts;
  throw SettingError("~units takes calibrated (forces in N, torques in N·m) or counts, not \"" +
                     text + "\"");
}

RecordFormat ParseRecordFormat(const std::string& text) {
  if (text == "binary") return RecordFormat::kBinary;
  if (text == "ascii") return RecordFormat::kAscii;
  throw SettingError("~data_mode takes binary or ascii, not \"" + text + "\"");
}

// Gives the preferred spelling, so "newtons" parsed and named again comes back as "calibrated".
std::string Name(OutputUnits units) {
  return units == OutputUnits::kNewtons ? "calibrated" : "counts";
}

std::string Name(RecordFormat format) {
  return format == RecordFormat::kBinary ? "binary" : "ascii";
}

// The upper limits matter later: SetUpController narrows the frequency and the frame to 16 bits,
// where 32768 would no longer fit.
void CheckSettings(const NodeSettings& settings) {
  if (settings.port.empty()) {
    throw SettingError(
        "~port is not set: name the controller's port (a device such as /dev/ttyUSB0, "
        "tcp://host:port, or sim: for the simulated controller)");
  }
  // The controller keeps the sample frequency as a 16-bit number.
  if (settings.sampleFrequency < 0 ||
      settings.sampleFrequency > std::numeric_limits<std::int16_t>::max()) {
    throw SettingError(
        "~rate takes a sample frequency from 1 to 32767 samples a second, or 0 "
        "for the controller's own, not " +
        std::to_string(settings.sampleFrequency));
  }
  if (settings.toolFrame < -1 || settings.toolFrame > std::numeric_limits<std::int16_t>::max()) {
    throw SettingError(
        "~tool_frame takes a frame number from 0, or -1 for the controller's "
        "active frame, not " +
        std::to_string(settings.toolFrame));
  }
  // The finite test comes first because NaN compares false with both limits and would otherwise
  // pass as an interval.
  if (!std::isfinite(settings.reconnectSeconds) || settings.reconnectSeconds < 0.1 ||
      settings.reconnectSeconds > 3600) {
    throw SettingError("~reconnect_interval takes 0.1 to 3600 seconds");
  }
  if (settings.frameId.empty()) throw SettingError("~frame_id must not be empty");
}

}  // namespace brellix::node
