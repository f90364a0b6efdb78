// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "calibration/CalInfoFromFile.h"

#include <cmath>

#include "automation/Error.h"
#include "calibration/TransferText.h"
#include "link/Errors.h"

namespace brellix {
namespace {

std::string Unit(const CalInfoRecord& record, std::size_t offset, std::size_t size,
                 const char* name) {
  std::string unit = FieldToString(record.Field(offset, size));
  if (!LineCanCarry(unit)) {
    throw errors::CalFileNotAccepted(std::string("the ") + name + " \"" + unit +
                                     "\" holds a character the controller's calibration "
                                     "information line cannot carry");
  }
  return unit;
}

}  // namespace

bool LineCanCarry(std::string_view unit) {
  for (char c : unit) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ',' || c == '=') return false;
  }
  return true;
}

void PutField(const std::string& text, CalInfoRecord& record, std::size_t offset, std::size_t size,
              const std::string& what) {
  try {
    StringToField(text, record.Field(offset, size));
  } catch (const automation::Error& e) {
    throw e.WithDetail("the " + what + " \"" + text + "\" is longer than the " +
                       std::to_string(size) + " characters the controller keeps");
  }
}

void FillCalInfoRecord(const calvex::CalvexWriterInterface& file, CalInfoRecord& record) {
  const std::string torqueUnits = file.TorqueUnits();
  const std::size_t dash = torqueUnits.find('-');
  if (dash == std::string::npos) {
    throw automation::RuntimeError(automation::runtime::kInvalidArgument)
        .WithDetail(torqueUnits.empty()
                        ? std::string("the calibration file names no torque unit (a force unit "
                                      "and a distance unit joined by \"-\", as N-m)")
                        : "the calibration file's torque unit \"" + torqueUnits +
                              "\" is no force unit and distance unit joined by \"-\" (as N-m)");
  }
  PutField(torqueUnits.substr(0, dash), record, CalInfoRecord::kTorqueUnits,
           CalInfoRecord::kTorqueUnitsSize, "force part of the calibration file's torque unit");
  PutField(file.ForceUnits(), record, CalInfoRecord::kForceUnits, CalInfoRecord::kForceUnitsSize,
           "calibration file's force unit");
  PutField(file.DistanceUnits(), record, CalInfoRecord::kDistanceUnits,
           CalInfoRecord::kDistanceUnitsSize, "calibration file's distance unit");
  StringToField(file.SerialNumber().substr(0, CalInfoRecord::kSerialNumberSize),
                record.Field(CalInfoRecord::kSerialNumber, CalInfoRecord::kSerialNumberSize));
  record.CountsPerForce(file.CountsPerForce());
  record.CountsPerTorque(file.CountsPerTorque());
}

std::string CalInfoLine(const CalInfoRecord& record) {
  const struct {
    double value;
    const char* name;
  } counts[] = {{record.CountsPerForce(), "counts per force unit"},
                {record.CountsPerTorque(), "counts per torque unit"}};
  for (const auto& c : counts) {
    if (!std::isfinite(c.value)) {
      throw errors::CalFileNotAccepted(std::string("the ") + c.name + " are not a finite number");
    }
  }
  const std::string fu =
      Unit(record, CalInfoRecord::kForceUnits, CalInfoRecord::kForceUnitsSize, "force unit");
  const std::string du = Unit(record, CalInfoRecord::kDistanceUnits,
                              CalInfoRecord::kDistanceUnitsSize, "distance unit");
  return "DX FC=" + calibration::FormatDecimal3(record.CountsPerForce()) +
         ",TC=" + calibration::FormatDecimal3(record.CountsPerTorque()) + ",FU=" + fu +
         ",TU=" + fu + "-" + du + ",DU=" + du;
}

}  // namespace brellix
