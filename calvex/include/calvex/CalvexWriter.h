// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "automation/Identity.h"
#include "calvex/CalvexWriterInterface.h"
#include "calvex/Export.h"

/// @namespace calvex
/// libcalvex: the calibration file model.
namespace calvex {

/// The values of a file behind the public class, which the library keeps to itself.
class CalvexWriterImpl;

/// The in-memory model of one transducer calibration file (a `.dat` text file): every value the
/// calibration of one six-axis transducer produced.
///
/// Every value is a property pair: `PartType()` reads, `PartType(v)` writes, and an indexed one
/// takes its index (row, then column) ahead of the value. The model checks nothing but the index
/// ranges of its indexed properties: an index outside one fails with automation::Error 9
/// (subscript out of range), and nothing is stored. Load fills the model from a file, Save
/// writes one; nothing else touches a file, and no member blocks for longer than its file
/// takes. An object belongs to one thread at a time.
///
/// The object holds only a pointer to its values, which the library keeps to itself: a later
/// release can change them without changing this class.
class CALVEX_API CalvexWriter final : public CalvexWriterInterface {
 public:
  /// The identity of the class, "Calvex.CalvexWriter".
  static constexpr automation::Identity kClassId = kCalvexWriterClassId;

  /// A model that was never loaded: every value 0 or empty, DefaultResolution and the axis
  /// ranges 0, the date 30 December 1899 00:00, WriteADCCountGain and WriteTempCompInfo false.
  CalvexWriter();
  ~CalvexWriter() override;
  /// A copy holds values of its own.
  CalvexWriter(const CalvexWriter& other);
  /// Takes the values of `other`; the two stay independent.
  CalvexWriter& operator=(const CalvexWriter& other);

  /// Whether the object serves the interface of that identity: this one and its three earlier
  /// versions.
  bool Supports(const automation::Identity& interfaceId) const noexcept override;

  ///@{
  /// The transducer's type: the first field of the file's first line, up to its first comma.
  std::string PartType() const override;
  void PartType(const std::string& value) override;
  ///@}

  ///@{
  /// The date and time of the calibration, as an automation date: days since 30 December 1899
  /// 00:00, the fraction being the time of day. The file keeps it to the minute; Save fails with
  /// error 6 (overflow) for a date outside the years 100 to 9999.
  double Time() const override;
  void Time(double value) override;
  ///@}

  ///@{
  /// The transducer's serial number ("Serial #:" on the first line). Load drops the blanks in it.
  std::string SerialNumber() const override;
  void SerialNumber(const std::string& value) override;
  ///@}

  ///@{
  /// Counts per force unit: what a record's force counts are divided by to give the force.
  double CountsPerForce() const override;
  void CountsPerForce(double value) override;
  ///@}

  ///@{
  /// Counts per torque unit: what a record's torque counts are divided by to give the torque.
  double CountsPerTorque() const override;
  void CountsPerTorque(double value) override;
  ///@}

  ///@{
  /// The name of the force unit, "N" or "lbf".
  std::string ForceUnits() const override;
  void ForceUnits(const std::string& value) override;
  ///@}

  ///@{
  /// The name of the torque unit, in files the force unit, "-" and the distance unit ("N-m").
  std::string TorqueUnits() const override;
  void TorqueUnits(const std::string& value) override;
  ///@}

  ///@{
  /// The name of the distance unit, "m" or "in". Load takes it from the torque unit, after its "-".
  std::string DistanceUnits() const override;
  void DistanceUnits(const std::string& value) override;
  ///@}

  ///@{
  /// The version of the software that wrote the calibration ("Software Ver.").
  double SoftwareVersion() const override;
  void SoftwareVersion(double value) override;
  ///@}

  ///@{
  /// The rated force, in the force unit. Load also sets AxisRange 0 to 2 to it (an "Axis Ranges"
  /// line of the file then overrides them).
  double MaxForce() const override;
  void MaxForce(double value) override;
  ///@}

  ///@{
  /// The rated torque, in the torque unit. Load also sets AxisRange 3 to 5 to it.
  double MaxTorque() const override;
  void MaxTorque(double value) override;
  ///@}

  ///@{
  /// A distance in the distance unit ("Distance =" on line 3).
  double Distance() const override;
  void Distance(double value) override;
  ///@}

  ///@{
  /// The tool frame the calibration is for; a download with tool frame -1 goes into this one. 0 for
  /// older files that leave the line out.
  std::int16_t ToolFrame() const override;
  void ToolFrame(std::int16_t value) override;
  ///@}

  ///@{
  /// The number of strain gauges of the transducer; 6 for older files that leave the line out.
  std::int16_t NumGages() const override;
  void NumGages(std::int16_t value) override;
  ///@}

  ///@{
  /// The number of the calibration tool ("Tool #").
  std::int16_t ToolNumber() const override;
  void ToolNumber(std::int16_t value) override;
  ///@}

  ///@{
  /// The free text after the tool number.
  std::string Description() const override;
  void Description(const std::string& value) override;
  ///@}

  ///@{
  /// The low calibration load, in the force unit.
  double CalLow() const override;
  void CalLow(double value) override;
  ///@}

  ///@{
  /// The middle calibration load, in the force unit.
  double CalMid() const override;
  void CalMid(double value) override;
  ///@}

  ///@{
  /// The high calibration load, in the force unit.
  double CalHigh() const override;
  void CalHigh(double value) override;
  ///@}

  ///@{
  /// The low calibration load of FZ, in the force unit.
  double CalFZLow() const override;
  void CalFZLow(double value) override;
  ///@}

  ///@{
  /// The high calibration load of FZ, in the force unit.
  double CalFZHigh() const override;
  void CalFZHigh(double value) override;
  ///@}

  ///@{
  /// The low verification load, in the force unit.
  double VerLow() const override;
  void VerLow(double value) override;
  ///@}

  ///@{
  /// The middle verification load, in the force unit.
  double VerMid() const override;
  void VerMid(double value) override;
  ///@}

  ///@{
  /// The high verification load, in the force unit.
  double VerHigh() const override;
  void VerHigh(double value) override;
  ///@}

  ///@{
  /// The low verification load of FZ, in the force unit.
  double VerFZLow() const override;
  void VerFZLow(double value) override;
  ///@}

  ///@{
  /// The high verification load of FZ, in the force unit.
  double VerFZHigh() const override;
  void VerFZHigh(double value) override;
  ///@}

  ///@{
  /// The ADC/DAC count gain ("ADC/DAC Countgain ="); Save writes it only while WriteADCCountGain is
  /// true.
  double CountGain() const override;
  void CountGain(double value) override;
  ///@}

  ///@{
  /// The thermistor reading at calibration, of the temperature compensation data; Save writes it
  /// only while WriteTempCompInfo is true.
  std::int16_t ThermistorValue() const override;
  void ThermistorValue(std::int16_t value) override;
  ///@}

  ///@{
  /// The temperature gain slope, of the temperature compensation data; Save writes it only while
  /// WriteTempCompInfo is true.
  std::int16_t GainSlope() const override;
  void GainSlope(std::int16_t value) override;
  ///@}

  ///@{
  /// The unbiased gauge vector, one value per gauge channel, `index` 0 to 7.
  void UnbiasedVector(std::int16_t index, std::int16_t value) override;
  std::int16_t UnbiasedVector(std::int16_t index) const override;
  ///@}

  ///@{
  /// The bias vector, one value per gauge channel, `index` 0 to 7. Older files hold only the
  /// first six; Load leaves 6 and 7 at 0 then.
  std::int16_t BiasVectorString(std::int16_t index) const override;
  void BiasVectorString(std::int16_t index, std::int16_t value) override;
  ///@}

  /// A length of the big calibration rod: lengths 1 to 3, `index` 0 to 2.
  double BigRodLength(std::int16_t index) const override;
  /// A length of the small calibration rod: lengths 1 and 2, `index` 0 and 1.
  double SmallRodLength(std::int16_t index) const override;
  /// Sets a length of the big rod, `index` 0 to 2.
  void BigRodLength(std::int16_t index, double value) override;
  /// Sets a length of the small rod, `index` 0 and 1.
  void SmallRodLength(std::int16_t index, double value) override;

  ///@{
  /// The calibration matrix: `row` 0 to 5 for the axes FX, FY, FZ, TX, TY, TZ, `col` 0 to 7 for
  /// the gauges. Load resets columns 0 to 5 before it reads the file and leaves columns 6 and 7
  /// as they were when the file has no matrix.
  void CalibrationMatrix(std::int16_t row, std::int16_t col, double value) override;
  double CalibrationMatrix(std::int16_t row, std::int16_t col) const override;
  ///@}

  ///@{
  /// The temperature bias slopes, `index` 0 to 5, of the temperature compensation data; Save
  /// writes them only while WriteTempCompInfo is true.
  void BiasSlope(std::int16_t index, std::int16_t value) override;
  std::int16_t BiasSlope(std::int16_t index) const override;
  ///@}

  /// Fills the model from a calibration file.
  ///
  /// First resets the values a file provides (the loads, vectors, slopes, count gain, gain
  /// multiplier, thermistor value, matrix columns 0 to 5 to 0; the axis ranges to 1;
  /// DefaultResolution to 12), then reads the header's values in their order and the sections
  /// after it, found by their key words in any order; a section the file lacks keeps its reset
  /// value, so older files load too. Reads the file and nothing else.
  ///
  /// Errors, each with the file's name in its detail: the platform's error of an open that
  /// failed (53 file not found, 75 path/file access error, 76 path not found); 13 (type
  /// mismatch) for a whole number that is not one, 6 (overflow) for one out of range, 62 (input
  /// past end of file) for a file that ends inside its header or a section. The values read
  /// before a failure stay; the file is closed on every way out.
  void Load(const std::string& calFileName) override;
  /// Writes the model to a calibration file in the current format.
  ///
  /// The whole text is made first, then written to a temporary file beside the target, which
  /// takes the target's place only once it is complete: a Save that fails leaves any earlier
  /// file of that name as it was and nothing of its own behind. Text values are written as
  /// they stand; one holding a line end, or a PartType holding a comma, reads back otherwise.
  ///
  /// Errors, with the file's name in their detail: 6 (overflow) for a Time outside the years
  /// that can be written; the platform's error of a folder that cannot be written (75 path/file
  /// access error, 76 path not found), 61 (disk full) or 57 (device I/O error) for a write that
  /// failed.
  void Save(const std::string& fileName) const override;

  ///@{
  /// Whether Save writes the count gain line. No value of the file: Load leaves it as it is (false
  /// for a new object).
  bool WriteADCCountGain() const override;
  void WriteADCCountGain(bool value) override;
  ///@}

  ///@{
  /// Whether Save writes the temperature compensation data (ThermistorValue, GainSlope, BiasSlope).
  /// No value of the file: Load leaves it as it is (false for a new object), so a load and a save
  /// of a file that has the data writes it without them unless this is set.
  bool WriteTempCompInfo() const override;
  void WriteTempCompInfo(bool value) override;
  ///@}

  ///@{
  /// The gain multiplier ("Gain Multiplier ="), written with two decimals.
  double GainMultiplier() const override;
  void GainMultiplier(double value) override;
  ///@}

  ///@{
  /// Whether the hardware compensates temperature ("HW Temp Comp = Yes").
  bool HWTempComp() const override;
  void HWTempComp(bool value) override;
  ///@}

  ///@{
  /// The resolution in bits of the calibration matrix when it is downloaded: 12, or 16 for a
  /// controller that takes a 16-bit matrix (brellix::Controller::DownloadMatrix sends 16 bits
  /// unless this is 12). Load gives 12 to a file without the line; a new object holds 0.
  std::int16_t DefaultResolution() const override;
  void DefaultResolution(std::int16_t value) override;
  ///@}

  ///@{
  /// The range of each axis, `axis` 0 to 2 the forces, 3 to 5 the torques. Load sets them from
  /// MaxForce and MaxTorque, then from an "Axis Ranges" line when the file has one.
  double AxisRange(std::int16_t axis) const override;
  void AxisRange(std::int16_t axis, double value) override;
  ///@}

  /// What the last Load did not find of the values a download, a verification or a store of
  /// calibration information needs ("the calibration matrix from row FZ on, the counts per
  /// torque unit"): the matrix, or the part of it a file cut short lacks; counts per unit above
  /// 0; the force and torque units; the last value of a section the end of the file cut. Empty
  /// when it found them all, and for an object never loaded, whose values are its host's. The
  /// reader takes a file cut short without an error and gives 0 for what is missing: this tells
  /// such a file apart. A client of the interface alone asks libcalvex's CalvexMissingValues.
  std::string MissingValues() const;

 private:
  std::unique_ptr<CalvexWriterImpl> impl;
};

}  // namespace calvex
