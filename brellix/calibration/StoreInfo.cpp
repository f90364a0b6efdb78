// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Storing the calibration information of the active tool frame: from a calibration file, or
// from values the host gives.
#include <cmath>

#include "calibration/CalInfoFromFile.h"
#include "link/CalvexFactory.h"
#include "link/ControllerImpl.h"
#include "link/Errors.h"

namespace brellix {
void ControllerImpl::SetCalvex(const std::string& fileName) {
  RequireGenerationToStore();
  std::shared_ptr<calvex::CalvexWriterInterface> file = calFileReader(fileName);
  CalInfoRecord record;
  FillCalInfoRecord(*file, record);
  // A record the line of a newer controller cannot carry is refused before anything is sent.
  if (generation.Newer()) CalInfoLine(record);
  StoreCalInfoRecord(ActiveFrame(), record);
}

void ControllerImpl::SetCalibrationInfo(const std::string& forceUnit,
                                        const std::string& distanceUnit, double forceCounts,
                                        double torqueCounts, const std::string& serial) {
  // Everything is checked before anything is sent.
  RequireGenerationToStore();
  const struct {
    double value;
    const char* name;
  } counts[] = {{forceCounts, "counts per force unit"}, {torqueCounts, "counts per torque unit"}};
  for (const auto& c : counts) {
    if (!std::isfinite(c.value)) {
      throw errors::InvalidCalibrationInfo(std::string("the ") + c.name +
                                           " must be a finite number");
    }
  }
  if (generation.Newer()) {
    const struct {
      const std::string& unit;
      const char* name;
    } units[] = {{forceUnit, "force unit"}, {distanceUnit, "distance unit"}};
    for (const auto& u : units) {
      if (!LineCanCarry(u.unit)) {
        throw errors::InvalidCalibrationInfo(std::string("the ") + u.name +
                                             " holds a comma, an equals sign or a control "
                                             "character, which the controller's line cannot "
                                             "carry");
      }
    }
  }
  CalInfoRecord record;
  record.CountsPerForce(forceCounts);
  record.CountsPerTorque(torqueCounts);
  PutField(forceUnit, record, CalInfoRecord::kForceUnits, CalInfoRecord::kForceUnitsSize,
           "force unit");
  // The torque unit field holds the force part of the torque unit.
  PutField(forceUnit, record, CalInfoRecord::kTorqueUnits, CalInfoRecord::kTorqueUnitsSize,
           "force unit");
  PutField(distanceUnit, record, CalInfoRecord::kDistanceUnits, CalInfoRecord::kDistanceUnitsSize,
           "distance unit");
  PutField(serial, record, CalInfoRecord::kSerialNumber, CalInfoRecord::kSerialNumberSize,
           "serial number");
  StoreCalInfoRecord(ActiveFrame(), record);
}

}  // namespace brellix
