// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "FrameCalibration.h"

#include "Output.h"

namespace brellix::cli {

// Takes one copy of the active tool frame's calibration from the controller and turns it into JSON
// members or into label and value pairs for text output. Read makes all the controller calls;
// AddTo and Fields work only from the copy, so they need no connection. JSON keeps loads and units
// apart as separate members, while the text joins each rated load with its unit.
FrameCalibration FrameCalibration::Read(Controller& c) {
  FrameCalibration f;
  f.frame = c.ActiveFrame();
  f.frameName = c.FrameName();
  f.serialNumber = c.SerialNumber();
  f.forceUnits = c.ForceUnits();
  f.torqueUnits = c.TorqueUnits();
  f.distanceUnits = c.DistanceUnits();
  f.countsPerForce = c.CountsPerForce();
  f.countsPerTorque = c.CountsPerTorque();
  f.maxForce = c.MaxForce();
  f.maxTorque = c.MaxTorque();
  return f;
}

// Adds to the caller's object, beside the members it already holds; a key set before is
// overwritten.
void FrameCalibration::AddTo(Json& o) const {
  o.Set("active_frame", static_cast<int>(frame));
  o.Set("frame_name", frameName);
  o.Set("serial_number", serialNumber);
  o.Set("force_units", forceUnits);
  o.Set("torque_units", torqueUnits);
  o.Set("distance_units", distanceUnits);
  o.Set("counts_per_force", countsPerForce);
  o.Set("counts_per_torque", countsPerTorque);
  o.Set("max_force", static_cast<int>(maxForce));
  o.Set("max_torque", static_cast<int>(maxTorque));
}

// Frame 0 named BASE gives "0 (BASE)"; an empty name gives "0" alone.
std::vector<std::pair<std::string, std::string>> FrameCalibration::Fields() const {
  return {
      {"Active frame", std::to_string(frame) + (frameName.empty() ? "" : " (" + frameName + ")")},
      {"Serial number", serialNumber},
      {"Force units", forceUnits},
      {"Torque units", torqueUnits},
      {"Distance units", distanceUnits},
      {"Counts per force", Shortest(countsPerForce)},
      {"Counts per torque", Shortest(countsPerTorque)},
      {"Rated force", std::to_string(maxForce) + " " + forceUnits},
      {"Rated torque", std::to_string(maxTorque) + " " + torqueUnits},
  };
}

}  // namespace brellix::cli
