// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "StreamSetup.h"

#include <algorithm>
#include <cstdio>

#include "brellix/Controller.h"

namespace brellix::node {
namespace {

// Brings a controller into the state that streaming expects and records what it reports about
// itself. SetUpController restarts it, selects the frame, reads the calibration through ReadFrame,
// then sets format and frequency; ReadFrame also serves later frame changes. The DeviceInfo they
// fill holds the scale that turns counts into published values.
constexpr std::array<const char*, 6> kAxes{"FX", "FY", "FZ", "TX", "TY", "TZ"};
constexpr double kCommandTimeOut = 0.35;  // the port's own, for every command

std::string VersionText(double version) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", version);
  return text;
}

}  // namespace

// The scale is worked out last and may throw, which leaves `info` partly overwritten; a caller
// that must keep its old values passes a copy.
void ReadFrame(Controller& controller, OutputUnits units, DeviceInfo& info) {
  info.toolFrame = controller.ActiveFrame();
  info.frameName = controller.FrameName();
  info.serialNumber = controller.SerialNumber();
  info.forceUnit = controller.ForceUnits();
  info.torqueUnit = controller.TorqueUnits();
  info.countsPerForce = controller.CountsPerForce();
  info.countsPerTorque = controller.CountsPerTorque();
  info.units = units;
  info.scale = units == OutputUnits::kCounts
                   ? CountScale::Counts()
                   : CountScale::ToNewtons(info.countsPerForce, info.countsPerTorque,
                                           info.forceUnit, info.torqueUnit);
}

DeviceInfo SetUpController(Controller& controller, const NodeSettings& settings) {
  controller.TimeOut(kCommandTimeOut);
  controller.Reset();
  DeviceInfo info;
  info.firmware = VersionText(controller.FirmwareVersion());
  // Selected before ReadFrame, so that the calibration read is this frame's.
  if (settings.toolFrame >= 0)
    controller.ActiveFrame(static_cast<std::int16_t>(settings.toolFrame));
  ReadFrame(controller, settings.units, info);
  if (settings.format == RecordFormat::kBinary) {
    controller.DataMode(1);
    controller.checkSum(true);
  } else {
    controller.DataMode(0);
  }
  if (settings.sampleFrequency > 0) {
    controller.SampleFrequency(static_cast<std::int16_t>(settings.sampleFrequency));
  }
  // Read back, since the time-out below must fit the rate in force, also when none was asked for.
  info.sampleFrequency = controller.SampleFrequency();
  for (std::size_t i = 0; i < kAxes.size(); ++i) info.axes[i] = controller.IsEnabled(kAxes[i]);
  if (settings.biasOnStart) controller.Bias();
  controller.TimeOut(StreamTimeOut(info.sampleFrequency));
  return info;
}

// At 100 a second the 0.35 s floor wins over 0.03 s; at 2 a second the result is 1.5 s. An unknown
// rate (0 or less) gets 3 s.
double StreamTimeOut(int sampleFrequency) {
  // Three record periods, and never less than the time-out of a command.
  return std::max(kCommandTimeOut, sampleFrequency > 0 ? 3.0 / sampleFrequency : 3.0);
}

}  // namespace brellix::node
