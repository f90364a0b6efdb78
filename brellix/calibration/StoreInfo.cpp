// Storing the calibration information of the active tool frame: from a calibration file, or
// from values the host gives.
#include <cmath>

#include "calibration/CalvexFactory.h"
#include "config/CalInfoFromFile.h"
#include "link/ControllerImpl.h"
#include "link/Errors.h"

namespace brellix {
namespace {

// Copies a text into its field of the record; a text longer than the field is error 9, with
// the value and the room there is as its detail.
void PutText(const std::string& text, CalInfoRecord& record, std::size_t offset, std::size_t size,
             const std::string& what) {
  try {
    StringToField(text, record.Field(offset, size));
  } catch (const automation::Error& e) {
    throw e.WithDetail("the " + what + " \"" + text + "\" is longer than the " +
                       std::to_string(size) + " characters the controller keeps");
  }
}

}  // namespace

void ControllerImpl::SetCalvex(const std::string& fileName) {
  RequireGenerationToStore();
  std::shared_ptr<calvex::CalvexWriterInterface> file = LoadCalFileForTransfer(fileName);
  CalInfoRecord record;
  FillCalInfoRecord(*file, record);
  // A record the line of a newer controller cannot carry is refused before anything is sent.
  if (supports16BitFlag != 0) CalInfoLine(record);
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
  if (supports16BitFlag != 0) {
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
  PutText(forceUnit, record, CalInfoRecord::kForceUnits, CalInfoRecord::kForceUnitsSize,
          "force unit");
  // The torque unit field holds the force part of the torque unit.
  PutText(forceUnit, record, CalInfoRecord::kTorqueUnits, CalInfoRecord::kTorqueUnitsSize,
          "force unit");
  PutText(distanceUnit, record, CalInfoRecord::kDistanceUnits, CalInfoRecord::kDistanceUnitsSize,
          "distance unit");
  PutText(serial, record, CalInfoRecord::kSerialNumber, CalInfoRecord::kSerialNumberSize,
          "serial number");
  StoreCalInfoRecord(ActiveFrame(), record);
}

}  // namespace brellix
