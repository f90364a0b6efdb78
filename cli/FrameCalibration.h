// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Json.h"
#include "brellix/Controller.h"

namespace brellix::cli {

// The calibration information of the active tool frame, as the commands that show it (info,
// calibration show) read it from the controller and print it.
struct FrameCalibration {
  std::int16_t frame = 0;
  std::string frameName;
  std::string serialNumber;
  std::string forceUnits;
  std::string torqueUnits;
  std::string distanceUnits;
  double countsPerForce = 0;
  double countsPerTorque = 0;
  std::int16_t maxForce = 0;
  std::int16_t maxTorque = 0;

  static FrameCalibration Read(Controller& controller);
  // "active_frame", "frame_name", "serial_number", the units, counts and rated loads.
  void AddTo(Json& object) const;
  // "Active frame  0 (BASE)", "Serial number  FT12345", ... for PrintFields.
  std::vector<std::pair<std::string, std::string>> Fields() const;
};

}  // namespace brellix::cli
