// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "automation/Identity.h"
#include "automation/Visibility.h"

namespace brellix {

/// The interface of the controller object, "_Controller", as its clients bind to it.
///
/// It is header-only, so a program that links neither library can create "Brellix.Controller"
/// by name (automation/Creation.h) and drive it through this class. The order of the virtual
/// functions is the interface's slot order, which bound clients rely on, and must never change:
/// a new member goes at the end, under a new interface identity. Properties are a pair of
/// overloads: `TimeOut()` reads, `TimeOut(v)` writes; where the interface puts the write first
/// (ControllerVersion), so does this declaration. brellix::Controller implements it and tells
/// what each member sends, returns and raises.
class AUTOMATION_VISIBLE ControllerInterface {
 public:
  /// The identity of this interface.
  static constexpr automation::Identity kInterfaceId =
      automation::Identity::Parse("45d01752-44a7-4e36-bcf5-f3f0f21ed558");
  /// The identities of the earlier versions of this interface, which the class still serves.
  static constexpr std::array<automation::Identity, 2> kEarlierInterfaceIds = {
      automation::Identity::Parse("a68b0d59-452c-4781-b746-f64bb16da9a0"),
      automation::Identity::Parse("0c1f240f-d098-4f73-95e3-bed813e252dc"),
  };

  /// Releases the object, closing its port.
  virtual ~ControllerInterface() = default;

  /// Whether the object serves the interface of that identity.
  virtual bool Supports(const automation::Identity& interfaceId) const noexcept = 0;

  ///@{
  /// A member of the interface in its slot; brellix::Controller's member of the same name tells
  /// what it sends, returns and raises.
  virtual void OpenPort(const std::string& portName, const std::string& options = "") = 0;
  virtual void ClosePort() = 0;
  virtual std::string SendCommand(const std::string& command, double timeOut = 0.0) = 0;
  virtual void QuickData() = 0;
  virtual std::int32_t Fx(bool readFromController = false) = 0;
  virtual std::int32_t Fy(bool readFromController = false) = 0;
  virtual std::int32_t Fz(bool readFromController = false) = 0;
  virtual std::int32_t Tx(bool readFromController = false) = 0;
  virtual std::int32_t Ty(bool readFromController = false) = 0;
  virtual std::int32_t Tz(bool readFromController = false) = 0;
  virtual std::int16_t G0(bool readFromController = false) = 0;
  virtual std::int16_t G1(bool readFromController = false) = 0;
  virtual std::int16_t G2(bool readFromController = false) = 0;
  virtual std::int16_t G3(bool readFromController = false) = 0;
  virtual std::int16_t G4(bool readFromController = false) = 0;
  virtual std::int16_t G5(bool readFromController = false) = 0;
  virtual std::int16_t QueryErrorCode(bool readFromController = false) = 0;
  virtual std::int32_t SensorDataRecord(std::int16_t index, bool readFromController = false) = 0;
  virtual void Bias() = 0;
  virtual double TimeOut() const = 0;
  virtual void TimeOut(double seconds) = 0;
  virtual void DownloadMatrix(const std::string& fileName, std::int16_t toolFrame = -1) = 0;
  virtual bool VerifyCalibration(const std::string& fileName) = 0;
  virtual void EnableAxes(const std::string& axes) = 0;
  virtual bool IsEnabled(const std::string& axisName) const = 0;
  virtual void Purge() = 0;
  virtual std::int16_t DataMode() const = 0;
  virtual void DataMode(std::int16_t value) = 0;
  virtual std::int16_t DataType() const = 0;
  virtual void DataType(std::int16_t value) = 0;
  virtual bool checkSum() const = 0;
  virtual void checkSum(bool value) = 0;
  virtual bool UseAnalog() = 0;
  virtual void UseAnalog(bool value) = 0;
  virtual std::int16_t CommFastLevel() = 0;
  virtual void CommFastLevel(std::int16_t value) = 0;
  virtual bool lfEnabled() = 0;
  virtual void lfEnabled(bool value) = 0;
  virtual bool TempComp() = 0;
  virtual void TempComp(bool value) = 0;
  virtual bool CollectPeaks() = 0;
  virtual void CollectPeaks(bool value) = 0;
  virtual bool SensorMonitoring() = 0;
  virtual void SensorMonitoring(bool value) = 0;
  virtual std::int16_t SampleFrequency() = 0;
  virtual void SampleFrequency(std::int16_t value) = 0;
  virtual std::int16_t SensorAveraging() = 0;
  virtual void SensorAveraging(std::int16_t value) = 0;
  virtual std::int16_t ActiveFrame() = 0;
  virtual void ActiveFrame(std::int16_t value) = 0;
  // Fills the first six elements with the active frame's transform in the calibration's units.
  virtual void ToolFrameData(std::span<double> transData) = 0;
  virtual std::string FrameName() = 0;
  virtual void ReadPeakData() = 0;
  virtual std::int32_t PeakFTData(std::int16_t index, bool readFromController = false) = 0;
  virtual std::int32_t MaxFx(bool readFromController = false) = 0;
  virtual std::int32_t MinFx(bool readFromController = false) = 0;
  virtual std::int32_t MaxFy(bool readFromController = false) = 0;
  virtual std::int32_t MinFy(bool readFromController = false) = 0;
  virtual std::int32_t MaxFz(bool readFromController = false) = 0;
  virtual std::int32_t MinFz(bool readFromController = false) = 0;
  virtual std::int32_t MaxTx(bool readFromController = false) = 0;
  virtual std::int32_t MinTx(bool readFromController = false) = 0;
  virtual std::int32_t MaxTy(bool readFromController = false) = 0;
  virtual std::int32_t MinTy(bool readFromController = false) = 0;
  virtual std::int32_t MaxTz(bool readFromController = false) = 0;
  virtual std::int32_t MinTz(bool readFromController = false) = 0;
  virtual std::string StartUpBuffer() = 0;
  virtual void StartUpBuffer(const std::string& value) = 0;
  virtual std::string Reset() = 0;
  virtual std::int16_t FilterClock() = 0;
  virtual void FilterClock(std::int16_t value) = 0;
  virtual void UnBias() = 0;
  virtual void DeleteAllBiases() = 0;
  virtual void ClearPeaks() = 0;
  virtual void StoreRunMemory() = 0;
  virtual void LoadPermanentMemory() = 0;
  virtual void CreateToolTransform(std::int16_t index, const std::string& name, double transX,
                                   double transY, double transZ, double rotX, double rotY,
                                   double rotZ) = 0;
  virtual double CountsPerForce() = 0;
  virtual double CountsPerTorque() = 0;
  virtual void DeleteToolFrame(std::int16_t index) = 0;
  virtual std::string version() const = 0;
  virtual std::int16_t MaxForce() = 0;
  virtual std::int16_t MaxTorque() = 0;
  virtual double calibrationMatrix(std::int16_t row, std::int16_t col) = 0;
  virtual std::string SerialNumber() = 0;
  virtual void StartStreaming() = 0;
  virtual void StopStreaming() = 0;
  virtual std::string ReadStreaming() = 0;
  virtual std::string ForceUnits() = 0;
  virtual std::string TorqueUnits() = 0;
  virtual std::string DistanceUnits() = 0;
  virtual void SetCalvex(const std::string& fileName) = 0;
  virtual void SetCalibrationInfo(const std::string& forceUnits, const std::string& distanceUnits,
                                  double forceCounts, double torqueCounts,
                                  const std::string& serialNumber) = 0;
  virtual std::int16_t thermistorValue() = 0;
  virtual void ControllerVersion(std::int16_t value) = 0;
  virtual std::int16_t ControllerVersion() const = 0;
  virtual bool FlashMicrocode(const std::string& fileName) = 0;
  virtual void EraseAllMonitorConditions() = 0;
  virtual void Download16BitMatrix(const std::string& fileName, std::int16_t toolFrame = -1) = 0;
  virtual bool Supports16BitMatrix() const = 0;
  virtual bool RestoreMemory() const = 0;
  virtual void RestoreMemory(bool value) = 0;
  virtual bool ResetOnOpen() const = 0;
  virtual void ResetOnOpen(bool value) = 0;
  virtual std::string ReadFromPort() = 0;
  virtual void Download12BitMatrix(const std::string& fileName, std::int16_t toolFrame = -1) = 0;
  virtual double FirmwareVersion() const = 0;
  ///@}

 protected:
  /// Made only as the part of an implementation.
  ControllerInterface() = default;
  /// Copied only as the part of an implementation.
  ControllerInterface(const ControllerInterface&) = default;
  /// Assigned only as the part of an implementation.
  ControllerInterface& operator=(const ControllerInterface&) = default;
};

/// The identity of the class that implements the interface, "Brellix.Controller".
inline constexpr automation::Identity kControllerClassId =
    automation::Identity::Parse("624bb91b-de8a-4e5e-8e81-c8bb37ba6d26");

}  // namespace brellix
