// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "calvex/CalvexWriter.h"
#include "calvex/CalvexWriterInterface.h"

namespace calvex {

// What stands behind a CalvexWriter: the values of one calibration file. The public class
// (calvex/CalvexWriter.h) holds one of these and forwards each member to it
// (CalvexWriterFacade.cpp), so the installed header shows none of the fields. The members mean
// what calvex/CalvexWriter.h says of them.
class CalvexWriterImpl final : public CalvexWriterInterface {
 public:
  // The initialisers beside the fields run before the body of this constructor, so it starts from
  // zeros, false flags and empty texts.
  CalvexWriterImpl();
  ~CalvexWriterImpl() override;
  // Memberwise copying gives an independent object because the fields are numbers, strings and
  // arrays held by value. CalvexWriter's copy constructor relies on this; a pointer or shared
  // handle added as a field would make two writers share state.
  CalvexWriterImpl(const CalvexWriterImpl&) = default;
  // CalvexWriter's assignment relies on this in the same way; it also carries over missingValues,
  // so the target then reports the source's last Load.
  CalvexWriterImpl& operator=(const CalvexWriterImpl&) = default;

  bool Supports(const automation::Identity& interfaceId) const noexcept override;

  // Returns a copy and not a reference, so callers hold nothing that a later assignment or Load
  // could change under them.
  std::string PartType() const override { return partType; }
  void PartType(const std::string& value) override { partType = value; }
  double Time() const override { return time; }
  // The plain setters in this class store what they are given without a check, so NaN, an infinity
  // or a negative number is kept and returned as it is.
  void Time(double value) override { time = value; }
  std::string SerialNumber() const override { return serialNumber; }
  void SerialNumber(const std::string& value) override { serialNumber = value; }
  double CountsPerForce() const override { return countsPerForce; }
  void CountsPerForce(double value) override { countsPerForce = value; }
  double CountsPerTorque() const override { return countsPerTorque; }
  void CountsPerTorque(double value) override { countsPerTorque = value; }
  std::string ForceUnits() const override { return forceUnits; }
  void ForceUnits(const std::string& value) override { forceUnits = value; }
  std::string TorqueUnits() const override { return torqueUnits; }
  void TorqueUnits(const std::string& value) override { torqueUnits = value; }
  std::string DistanceUnits() const override { return distanceUnits; }
  void DistanceUnits(const std::string& value) override { distanceUnits = value; }
  double SoftwareVersion() const override { return softwareVersion; }
  void SoftwareVersion(double value) override { softwareVersion = value; }
  double MaxForce() const override { return maxForce; }
  void MaxForce(double value) override { maxForce = value; }
  double MaxTorque() const override { return maxTorque; }
  void MaxTorque(double value) override { maxTorque = value; }
  double Distance() const override { return distance; }
  void Distance(double value) override { distance = value; }
  std::int16_t ToolFrame() const override { return toolFrame; }
  void ToolFrame(std::int16_t value) override { toolFrame = value; }
  std::int16_t NumGages() const override { return numGages; }
  void NumGages(std::int16_t value) override { numGages = value; }
  std::int16_t ToolNumber() const override { return toolNumber; }
  void ToolNumber(std::int16_t value) override { toolNumber = value; }
  std::string Description() const override { return description; }
  void Description(const std::string& value) override { description = value; }
  double CalLow() const override { return calLow; }
  void CalLow(double value) override { calLow = value; }
  double CalMid() const override { return calMid; }
  void CalMid(double value) override { calMid = value; }
  double CalHigh() const override { return calHigh; }
  void CalHigh(double value) override { calHigh = value; }
  // The FZ figures have a low and a high point but no middle one, unlike calLow, calMid and
  // calHigh; they are separate fields and not derived from those.
  double CalFZLow() const override { return calFZLow; }
  void CalFZLow(double value) override { calFZLow = value; }
  double CalFZHigh() const override { return calFZHigh; }
  void CalFZHigh(double value) override { calFZHigh = value; }
  // The five ver fields repeat the layout of the five cal fields but are stored on their own, so
  // setting one group leaves the other unchanged.
  double VerLow() const override { return verLow; }
  void VerLow(double value) override { verLow = value; }
  double VerMid() const override { return verMid; }
  void VerMid(double value) override { verMid = value; }
  double VerHigh() const override { return verHigh; }
  void VerHigh(double value) override { verHigh = value; }
  double VerFZLow() const override { return verFZLow; }
  void VerFZLow(double value) override { verFZLow = value; }
  double VerFZHigh() const override { return verFZHigh; }
  void VerFZHigh(double value) override { verFZHigh = value; }
  double CountGain() const override { return countGain; }
  void CountGain(double value) override { countGain = value; }
  std::int16_t ThermistorValue() const override { return thermistorValue; }
  void ThermistorValue(std::int16_t value) override { thermistorValue = value; }
  std::int16_t GainSlope() const override { return gainSlope; }
  void GainSlope(std::int16_t value) override { gainSlope = value; }

  // The indexed members are only declared here, because an index must be matched to an array slot
  // first, whereas the scalar accessors are complete in one line.
  void UnbiasedVector(std::int16_t index, std::int16_t value) override;
  std::int16_t UnbiasedVector(std::int16_t index) const override;
  std::int16_t BiasVectorString(std::int16_t index) const override;
  void BiasVectorString(std::int16_t index, std::int16_t value) override;
  double BigRodLength(std::int16_t index) const override;
  double SmallRodLength(std::int16_t index) const override;
  void BigRodLength(std::int16_t index, double value) override;
  void SmallRodLength(std::int16_t index, double value) override;
  void CalibrationMatrix(std::int16_t row, std::int16_t col, double value) override;
  double CalibrationMatrix(std::int16_t row, std::int16_t col) const override;
  void BiasSlope(std::int16_t index, std::int16_t value) override;
  std::int16_t BiasSlope(std::int16_t index) const override;

  // Not const, unlike Save: it replaces the held values and also missingValues, so text read from
  // MissingValues earlier describes the previous file.
  void Load(const std::string& calFileName) override;
  void Save(const std::string& fileName) const override;

  // The two write flags are stored apart from the values they are named after: turning one on does
  // not fill in a number, and setting countGain does not turn one on.
  bool WriteADCCountGain() const override { return writeADCCountGain; }
  void WriteADCCountGain(bool value) override { writeADCCountGain = value; }
  bool WriteTempCompInfo() const override { return writeTempCompInfo; }
  void WriteTempCompInfo(bool value) override { writeTempCompInfo = value; }
  double GainMultiplier() const override { return gainMultiplier; }
  void GainMultiplier(double value) override { gainMultiplier = value; }
  bool HWTempComp() const override { return hwTempComp; }
  void HWTempComp(bool value) override { hwTempComp = value; }
  std::int16_t DefaultResolution() const override { return defaultResolution; }
  void DefaultResolution(std::int16_t value) override { defaultResolution = value; }
  double AxisRange(std::int16_t axis) const override;
  void AxisRange(std::int16_t axis, double value) override;

  // No override here: this member is not part of CalvexWriterInterface, so it can be called only
  // through the concrete type, which is what CalvexWriter holds.
  std::string MissingValues() const { return missingValues; }

 private:
  // Brings the values that a file provides back to their defaults; the first step of Load.
  void ResetValues();

  // Fields differ from their accessors only in the case of the first letters, since C++ does not
  // allow a data member and a member function of one name in a class.
  std::string partType;
  // Without an initialiser a number here would be indeterminate in a new object, and reading it
  // would be undefined; a field added to this list needs one as well.
  double time = 0.0;
  std::string serialNumber;
  // The starting 0 doubles as "not provided": the check in LoadFindings.cpp accepts only finite
  // values above 0, so a file that leaves this out is reported. Another default, such as 1, would
  // hide the gap.
  double countsPerForce = 0.0;
  double countsPerTorque = 0.0;
  // Empty plays the same part for the force and torque units, so a default text such as a common
  // unit would keep a missing one from being reported.
  std::string forceUnits;
  std::string torqueUnits;
  std::string distanceUnits;
  double softwareVersion = 0.0;
  double maxForce = 0.0;
  double maxTorque = 0.0;
  double distance = 0.0;
  std::int16_t toolFrame = 0;
  std::int16_t numGages = 0;
  std::int16_t toolNumber = 0;
  std::string description;
  double calLow = 0.0;
  double calMid = 0.0;
  double calHigh = 0.0;
  double calFZLow = 0.0;
  double calFZHigh = 0.0;
  double verLow = 0.0;
  double verMid = 0.0;
  double verHigh = 0.0;
  double verFZLow = 0.0;
  double verFZHigh = 0.0;
  double countGain = 0.0;
  std::int16_t thermistorValue = 0;
  std::int16_t gainSlope = 0;
  double gainMultiplier = 0.0;
  bool hwTempComp = false;
  std::int16_t defaultResolution = 0;
  bool writeADCCountGain = false;
  bool writeTempCompInfo = false;

  // The empty braces set all eight elements to 0; without them a std::array of numbers starts
  // indeterminate. Its operator[] does not check bounds, so a slot must lie in 0 to 7 before it is
  // used.
  std::array<std::int16_t, 8> unbiasedVector{};
  std::array<std::int16_t, 8> biasVectorString{};
  // Three elements here and two in smallRodLength, so the valid slots are 0 to 2 and 0 to 1; one
  // shared bounds check would not fit both.
  std::array<double, 3> bigRodLength{};
  std::array<double, 2> smallRodLength{};
  // Six rows of eight, stored row after row, so entry [r][c] has r * 8 + c entries before it.
  // MissingValues in LoadFindings.cpp undoes this for a matrix cut short: after 19 entries, 19 / 8
  // gives row 2 (FZ) and 19 % 8 gives 3, reported as "row FZ, gauge 3 on".
  std::array<std::array<double, 8>, 6> calibrationMatrix{};
  std::array<std::int16_t, 6> biasSlope{};
  // Six elements, as many as the matrix has rows and not as many as it has columns, so the valid
  // slots are 0 to 5.
  std::array<double, 6> axisRange{};
  // What the last Load did not find of the values a controller's calibration needs.
  std::string missingValues;
};

}  // namespace calvex
