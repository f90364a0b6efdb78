// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "automation/Identity.h"
#include "automation/Visibility.h"

namespace calvex {

/// The interface of the calibration file model, "_CalvexWriter", as its clients bind to it.
///
/// The order of the virtual functions is the interface's slot order and must never change: a
/// new member goes at the end, under a new interface identity. Properties are a pair of
/// overloads: `PartType()` reads, `PartType(v)` writes; an indexed property takes its index
/// (row, then column) ahead of the value. Like every interface it is all in this header, so
/// that a program that creates the class by name needs nothing of libcalvex at link time.
/// calvex::CalvexWriter implements it and tells what each member does.
class AUTOMATION_VISIBLE CalvexWriterInterface {
 public:
  /// The identity of this interface.
  static constexpr automation::Identity kInterfaceId =
      automation::Identity::Parse("57320fed-2955-4100-aee1-96217732b8a3");
  /// The identities of the earlier versions of this interface, which the class still serves.
  static constexpr std::array<automation::Identity, 3> kEarlierInterfaceIds = {
      automation::Identity::Parse("b77f6c58-6552-4fc2-883e-a0cec5253823"),
      automation::Identity::Parse("6a8af1b2-d3f0-4b20-ac49-b5edc4cdf382"),
      automation::Identity::Parse("08cc547b-f9de-454a-bf24-2e56bac57692"),
  };

  /// Releases the object.
  virtual ~CalvexWriterInterface() = default;

  /// Whether the object serves the interface of that identity.
  virtual bool Supports(const automation::Identity& interfaceId) const noexcept = 0;

  ///@{
  /// A member of the interface in its slot; calvex::CalvexWriter's member of the same name tells
  /// what it does.
  virtual std::string PartType() const = 0;
  virtual void PartType(const std::string& value) = 0;
  // An automation date: days since 30 December 1899 00:00, the fraction being the time of day.
  virtual double Time() const = 0;
  virtual void Time(double value) = 0;
  virtual std::string SerialNumber() const = 0;
  virtual void SerialNumber(const std::string& value) = 0;
  virtual double CountsPerForce() const = 0;
  virtual void CountsPerForce(double value) = 0;
  virtual double CountsPerTorque() const = 0;
  virtual void CountsPerTorque(double value) = 0;
  virtual std::string ForceUnits() const = 0;
  virtual void ForceUnits(const std::string& value) = 0;
  virtual std::string TorqueUnits() const = 0;
  virtual void TorqueUnits(const std::string& value) = 0;
  virtual std::string DistanceUnits() const = 0;
  virtual void DistanceUnits(const std::string& value) = 0;
  virtual double SoftwareVersion() const = 0;
  virtual void SoftwareVersion(double value) = 0;
  virtual double MaxForce() const = 0;
  virtual void MaxForce(double value) = 0;
  virtual double MaxTorque() const = 0;
  virtual void MaxTorque(double value) = 0;
  virtual double Distance() const = 0;
  virtual void Distance(double value) = 0;
  virtual std::int16_t ToolFrame() const = 0;
  virtual void ToolFrame(std::int16_t value) = 0;
  virtual std::int16_t NumGages() const = 0;
  virtual void NumGages(std::int16_t value) = 0;
  virtual std::int16_t ToolNumber() const = 0;
  virtual void ToolNumber(std::int16_t value) = 0;
  virtual std::string Description() const = 0;
  virtual void Description(const std::string& value) = 0;
  virtual double CalLow() const = 0;
  virtual void CalLow(double value) = 0;
  virtual double CalMid() const = 0;
  virtual void CalMid(double value) = 0;
  virtual double CalHigh() const = 0;
  virtual void CalHigh(double value) = 0;
  virtual double CalFZLow() const = 0;
  virtual void CalFZLow(double value) = 0;
  virtual double CalFZHigh() const = 0;
  virtual void CalFZHigh(double value) = 0;
  virtual double VerLow() const = 0;
  virtual void VerLow(double value) = 0;
  virtual double VerMid() const = 0;
  virtual void VerMid(double value) = 0;
  virtual double VerHigh() const = 0;
  virtual void VerHigh(double value) = 0;
  virtual double VerFZLow() const = 0;
  virtual void VerFZLow(double value) = 0;
  virtual double VerFZHigh() const = 0;
  virtual void VerFZHigh(double value) = 0;
  virtual double CountGain() const = 0;
  virtual void CountGain(double value) = 0;
  virtual std::int16_t ThermistorValue() const = 0;
  virtual void ThermistorValue(std::int16_t value) = 0;
  virtual std::int16_t GainSlope() const = 0;
  virtual void GainSlope(std::int16_t value) = 0;

  virtual void UnbiasedVector(std::int16_t index, std::int16_t value) = 0;
  virtual std::int16_t UnbiasedVector(std::int16_t index) const = 0;
  virtual std::int16_t BiasVectorString(std::int16_t index) const = 0;
  virtual void BiasVectorString(std::int16_t index, std::int16_t value) = 0;
  virtual double BigRodLength(std::int16_t index) const = 0;
  virtual double SmallRodLength(std::int16_t index) const = 0;
  virtual void BigRodLength(std::int16_t index, double value) = 0;
  virtual void SmallRodLength(std::int16_t index, double value) = 0;
  virtual void CalibrationMatrix(std::int16_t row, std::int16_t col, double value) = 0;
  virtual double CalibrationMatrix(std::int16_t row, std::int16_t col) const = 0;
  virtual void BiasSlope(std::int16_t index, std::int16_t value) = 0;
  virtual std::int16_t BiasSlope(std::int16_t index) const = 0;

  virtual void Load(const std::string& calFileName) = 0;
  virtual void Save(const std::string& fileName) const = 0;

  virtual bool WriteADCCountGain() const = 0;
  virtual void WriteADCCountGain(bool value) = 0;
  virtual bool WriteTempCompInfo() const = 0;
  virtual void WriteTempCompInfo(bool value) = 0;
  virtual double GainMultiplier() const = 0;
  virtual void GainMultiplier(double value) = 0;
  virtual bool HWTempComp() const = 0;
  virtual void HWTempComp(bool value) = 0;
  virtual std::int16_t DefaultResolution() const = 0;
  virtual void DefaultResolution(std::int16_t value) = 0;
  virtual double AxisRange(std::int16_t axis) const = 0;
  virtual void AxisRange(std::int16_t axis, double value) = 0;
  ///@}

 protected:
  /// Made only as the part of an implementation.
  CalvexWriterInterface() = default;
  /// Copied only as the part of an implementation.
  CalvexWriterInterface(const CalvexWriterInterface&) = default;
  /// Assigned only as the part of an implementation.
  CalvexWriterInterface& operator=(const CalvexWriterInterface&) = default;
};

/// The identity of the class that implements the interface, "Calvex.CalvexWriter".
inline constexpr automation::Identity kCalvexWriterClassId =
    automation::Identity::Parse("ef0a9be6-c18d-4125-a701-91559c12f15c");

/// What libcalvex exports by the name kMissingValuesSymbol for a client that holds a model
/// through this interface alone (one that created it by class name): CalvexWriter::MissingValues
/// of `file`, written into `text` (at most `size` bytes, a NUL last) with its whole length
/// returned; -1 when `file` is no model of that library.
using MissingValuesFunction = long (*)(const CalvexWriterInterface* file, char* text,
                                       std::size_t size);
/// The name under which libcalvex exports its MissingValuesFunction.
inline constexpr const char* kMissingValuesSymbol = "CalvexMissingValues";

}  // namespace calvex
