// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <string>

#include "NodeSettings.h"
#include "SiUnits.h"

namespace brellix {
class Controller;
}

namespace brellix::node {

// What the node found out about its controller when it set it up, for the diagnostics and for
// turning counts into what it publishes.
struct DeviceInfo {
  std::string firmware;  // "6.01"
  std::string serialNumber;
  int toolFrame = 0;
  std::string frameName;
  std::string forceUnit;  // of the active frame's calibration
  std::string torqueUnit;
  double countsPerForce = 0;
  double countsPerTorque = 0;
  int sampleFrequency = 0;  // as the controller reports it
  OutputUnits units = OutputUnits::kNewtons;
  CountScale scale;
  std::array<bool, 6> axes{true, true, true, true, true, true};  // FX..TZ in the records
};

// Restarts the controller (the restart tells the firmware generation, which the calibration
// information needs) and sets it up as the settings ask: tool frame, record format (binary
// records carry a checksum, so that a byte changed on the line is found instead of published),
// sample frequency, and a bias when asked for. Errors of the controller reach the caller, and
// so does a UnitError for a calibration that cannot be published in newtons.
DeviceInfo SetUpController(Controller& controller, const NodeSettings& settings);

// Reads the active frame and its calibration into `info` and works out the scale: after the
// set-up and after a change of tool frame.
void ReadFrame(Controller& controller, OutputUnits units, DeviceInfo& info);

// The port time-out while streaming: a record must be able to arrive well within it, also at
// a low sample frequency.
double StreamTimeOut(int sampleFrequency);

}  // namespace brellix::node
