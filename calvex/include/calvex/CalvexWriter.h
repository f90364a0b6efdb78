#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "automation/Identity.h"
#include "calvex/CalvexWriterInterface.h"
#include "calvex/Export.h"

namespace calvex {

// The values of a file, behind the public class (a class of the library's own).
class CalvexWriterImpl;

// The in-memory model of one transducer calibration file (a .dat text file): every value the
// calibration of one six-axis transducer produced. The model checks nothing but the index
// ranges of its indexed properties (run-time error 9 outside them); Load fills it from a file,
// Save writes it to one. The object holds only a pointer to its values, which the library keeps
// to itself: a later release can change them without changing this class.
class CALVEX_API CalvexWriter final : public CalvexWriterInterface {
 public:
  static constexpr automation::Identity kClassId = kCalvexWriterClassId;

  CalvexWriter();
  ~CalvexWriter() override;
  // A copy holds values of its own.
  CalvexWriter(const CalvexWriter& other);
  CalvexWriter& operator=(const CalvexWriter& other);

  bool Supports(const automation::Identity& interfaceId) const noexcept override;

  std::string PartType() const override;
  void PartType(const std::string& value) override;
  double Time() const override;
  void Time(double value) override;
  std::string SerialNumber() const override;
  void SerialNumber(const std::string& value) override;
  double CountsPerForce() const override;
  void CountsPerForce(double value) override;
  double CountsPerTorque() const override;
  void CountsPerTorque(double value) override;
  std::string ForceUnits() const override;
  void ForceUnits(const std::string& value) override;
  std::string TorqueUnits() const override;
  void TorqueUnits(const std::string& value) override;
  std::string DistanceUnits() const override;
  void DistanceUnits(const std::string& value) override;
  double SoftwareVersion() const override;
  void SoftwareVersion(double value) override;
  double MaxForce() const override;
  void MaxForce(double value) override;
  double MaxTorque() const override;
  void MaxTorque(double value) override;
  double Distance() const override;
  void Distance(double value) override;
  std::int16_t ToolFrame() const override;
  void ToolFrame(std::int16_t value) override;
  std::int16_t NumGages() const override;
  void NumGages(std::int16_t value) override;
  std::int16_t ToolNumber() const override;
  void ToolNumber(std::int16_t value) override;
  std::string Description() const override;
  void Description(const std::string& value) override;
  double CalLow() const override;
  void CalLow(double value) override;
  double CalMid() const override;
  void CalMid(double value) override;
  double CalHigh() const override;
  void CalHigh(double value) override;
  double CalFZLow() const override;
  void CalFZLow(double value) override;
  double CalFZHigh() const override;
  void CalFZHigh(double value) override;
  double VerLow() const override;
  void VerLow(double value) override;
  double VerMid() const override;
  void VerMid(double value) override;
  double VerHigh() const override;
  void VerHigh(double value) override;
  double VerFZLow() const override;
  void VerFZLow(double value) override;
  double VerFZHigh() const override;
  void VerFZHigh(double value) override;
  double CountGain() const override;
  void CountGain(double value) override;
  std::int16_t ThermistorValue() const override;
  void ThermistorValue(std::int16_t value) override;
  std::int16_t GainSlope() const override;
  void GainSlope(std::int16_t value) override;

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

  // Resets the values that a file provides, then reads the file. On failure the values read
  // so far stay; the file is closed on every exit.
  void Load(const std::string& calFileName) override;
  // Writes the whole file beside the target and puts it in the target's place only once it is
  // complete: a failed Save leaves any earlier file of that name as it was.
  void Save(const std::string& fileName) const override;

  bool WriteADCCountGain() const override;
  void WriteADCCountGain(bool value) override;
  bool WriteTempCompInfo() const override;
  void WriteTempCompInfo(bool value) override;
  double GainMultiplier() const override;
  void GainMultiplier(double value) override;
  bool HWTempComp() const override;
  void HWTempComp(bool value) override;
  std::int16_t DefaultResolution() const override;
  void DefaultResolution(std::int16_t value) override;
  double AxisRange(std::int16_t axis) const override;
  void AxisRange(std::int16_t axis, double value) override;

  // What the last Load did not find of the values a download, a verification or a store of
  // calibration information needs ("the calibration matrix from row FZ on, the counts per
  // torque unit"): the matrix, or the part of it a file cut short lacks; counts per unit above
  // 0; the force and torque units; the last value of a section the end of the file cut. Empty
  // when it found them all, and for an object never loaded, whose values are its host's. The
  // reader takes a file cut short without an error and gives 0 for what is missing: this tells
  // such a file apart. A client of the interface alone asks libcalvex's CalvexMissingValues.
  std::string MissingValues() const;

 private:
  std::unique_ptr<CalvexWriterImpl> impl;
};

}  // namespace calvex
