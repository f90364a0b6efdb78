#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "automation/Error.h"
#include "brellix/CalibrationResult.h"
#include "brellix/Clock.h"
#include "brellix/ControllerInterface.h"
#include "brellix/Export.h"
#include "brellix/FlashResult.h"
#include "brellix/SerialPort.h"
#include "brellix/UserInterface.h"

namespace brellix {

// The state and the protocol behind a Controller (a class of the library's own).
class ControllerImpl;

// One force/torque sensor controller on one serial port. Properties are a pair of overloads:
// `TimeOut()` reads, `TimeOut(v)` writes.
//
// The object holds only a pointer to its state, which the library keeps to itself: a later
// release can change that state without changing this class, so programs built against one
// release run with the next one of the same soname.
//
// The members of its automation interface (brellix/ControllerInterface.h) are overrides; the
// others are this library's additions for C++ hosts.
class BRELLIX_API Controller final : public ControllerInterface {
 public:
  static constexpr automation::Identity kClassId = kControllerClassId;

  // The machine's own port, clock and a headless user interface.
  Controller();
  // Injected port, clock and user interface (tests, hosts with their own dialogs).
  Controller(std::unique_ptr<SerialPort> port, std::shared_ptr<Clock> clock,
             std::shared_ptr<UserInterface> ui);
  ~Controller();
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // The interface and its earlier versions (link/ClassFactory.cpp).
  bool Supports(const automation::Identity& interfaceId) const noexcept override;

  // ---- Controller link (link/Lifecycle.cpp, link/Transaction.cpp) ----
  void OpenPort(const std::string& portName, const std::string& options = "") override;
  void ClosePort() override;
  double TimeOut() const override;
  void TimeOut(double seconds) override;
  void Purge() override;
  std::string ReadFromPort() override;
  bool ResetOnOpen() const override;
  void ResetOnOpen(bool value) override;
  bool RestoreMemory() const override;
  void RestoreMemory(bool value) override;
  // One command line through the transaction; returns every character received after it.
  // A non-zero timeOut is a read time-out in seconds for this call only.
  std::string SendCommand(const std::string& command, double timeOut = 0.0) override;
  bool IsPortOpen() const;

  // ---- Bias (data/Bias.cpp) ----
  void Bias() override;
  void UnBias() override;
  void DeleteAllBiases() override;

  // ---- Records, streaming, peaks (data/) ----
  // Requests one data record (Ctrl-T) and keeps it; the accessors below return its fields,
  // taking a fresh record first when readFromController is true.
  void QuickData() override;
  std::int32_t Fx(bool readFromController = false) override;
  std::int32_t Fy(bool readFromController = false) override;
  std::int32_t Fz(bool readFromController = false) override;
  std::int32_t Tx(bool readFromController = false) override;
  std::int32_t Ty(bool readFromController = false) override;
  std::int32_t Tz(bool readFromController = false) override;
  std::int16_t G0(bool readFromController = false) override;
  std::int16_t G1(bool readFromController = false) override;
  std::int16_t G2(bool readFromController = false) override;
  std::int16_t G3(bool readFromController = false) override;
  std::int16_t G4(bool readFromController = false) override;
  std::int16_t G5(bool readFromController = false) override;
  std::int16_t QueryErrorCode(bool readFromController = false) override;
  // index 0 is the status code, 1..6 are FX..TZ.
  std::int32_t SensorDataRecord(std::int16_t index, bool readFromController = false) override;

  void StartStreaming() override;
  // The next record of the stream, kept like QuickData's and returned as received.
  std::string ReadStreaming() override;
  void StopStreaming() override;

  // index 1..6 are the minima of FX..TZ, 7..12 the maxima.
  std::int32_t PeakFTData(std::int16_t index, bool readFromController = false) override;
  void ReadPeakData() override;
  std::int32_t MinFx(bool readFromController = false) override;
  std::int32_t MinFy(bool readFromController = false) override;
  std::int32_t MinFz(bool readFromController = false) override;
  std::int32_t MinTx(bool readFromController = false) override;
  std::int32_t MinTy(bool readFromController = false) override;
  std::int32_t MinTz(bool readFromController = false) override;
  std::int32_t MaxFx(bool readFromController = false) override;
  std::int32_t MaxFy(bool readFromController = false) override;
  std::int32_t MaxFz(bool readFromController = false) override;
  std::int32_t MaxTx(bool readFromController = false) override;
  std::int32_t MaxTy(bool readFromController = false) override;
  std::int32_t MaxTz(bool readFromController = false) override;
  void ClearPeaks() override;

  // ---- Communication and data settings (config/DataSettings.cpp) ----
  // The data format is never read back: these return what was last sent.
  std::int16_t DataMode() const override;
  void DataMode(std::int16_t value) override;
  std::int16_t DataType() const override;
  void DataType(std::int16_t value) override;
  bool checkSum() const override;
  void checkSum(bool value) override;
  // Asked of the controller once, then cached.
  bool UseAnalog() override;
  void UseAnalog(bool value) override;
  std::int16_t CommFastLevel() override;
  void CommFastLevel(std::int16_t value) override;
  bool lfEnabled() override;
  void lfEnabled(bool value) override;
  // Enables the axes whose names ("FX".."TZ", "FR", "TR") occur in the text; the rest go off.
  void EnableAxes(const std::string& axes) override;
  bool IsEnabled(const std::string& axisName) const override;

  // ---- Versions and generation (config/Versions.cpp) ----
  // This library's own version, "major.minor.patch".
  std::string version() const override;
  double FirmwareVersion() const override;
  std::int16_t ControllerVersion() const override;
  // The generation is the controller's to tell: writing only says so in a message box.
  void ControllerVersion(std::int16_t value) override;

  // ---- Processing settings, start-up buffer, monitoring (config/ProcessingSettings.cpp) ----
  // Asked of the controller once, then cached. Writes of CollectPeaks, SampleFrequency and
  // StartUpBuffer forget the cache, so the next read returns what the controller made of them.
  bool TempComp() override;
  void TempComp(bool value) override;
  bool CollectPeaks() override;
  void CollectPeaks(bool value) override;
  bool SensorMonitoring() override;
  // Never raises: switching monitoring off also works while monitor reports flood the line.
  void SensorMonitoring(bool value) override;
  std::int16_t SampleFrequency() override;
  void SampleFrequency(std::int16_t value) override;
  std::int16_t SensorAveraging() override;
  void SensorAveraging(std::int16_t value) override;
  std::int16_t FilterClock() override;
  void FilterClock(std::int16_t value) override;
  // The commands the controller runs after every restart, separated by ";".
  std::string StartUpBuffer() override;
  // Refuses text holding a double quote or a carriage return before anything is sent.
  void StartUpBuffer(const std::string& value) override;
  void EraseAllMonitorConditions() override;

  // ---- Tool frames and memory (config/ToolFrames.cpp) ----
  std::int16_t ActiveFrame() override;
  // Selects a frame (nothing is sent when it is the cached one) and reads its calibration
  // information.
  void ActiveFrame(std::int16_t value) override;
  std::string FrameName() override;
  void DeleteToolFrame(std::int16_t index) override;
  void StoreRunMemory() override;
  void LoadPermanentMemory() override;

  // ---- Tool frame transforms (config/ToolFrameTransforms.cpp) ----
  // The active frame's transform: translations X, Y, Z in the calibration's distance unit, then
  // rotations X, Y, Z in degrees, into the first six elements. The raw transform is read once
  // (TF) and cached; fewer than six elements fail with error 9 after it was read.
  void ToolFrameData(std::span<double> transData) override;
  // Creates tool frame `index` with a transform in those units, copies the active frame's
  // calibration information to it and saves the run-time memory. A name holding a comma or a
  // control character, which would change the command line, is refused before anything is sent.
  void CreateToolTransform(std::int16_t index, const std::string& name, double transX,
                           double transY, double transZ, double rotX, double rotY,
                           double rotZ) override;

  // ---- Reset (config/Reset.cpp) ----
  // Restarts the controller and brings this object into line with it; returns the banner and
  // the start-up output. Corrupted memory or microcode is repaired with the user's help while
  // RestoreMemory is true.
  std::string Reset() override;

  // ---- Calibration information (config/CalibrationInfo.cpp) ----
  // The calibration information of the active tool frame, read once and then cached.
  double CountsPerForce() override;
  double CountsPerTorque() override;
  std::int16_t MaxForce() override;
  std::int16_t MaxTorque() override;
  std::string SerialNumber() override;
  std::string ForceUnits() override;
  std::string TorqueUnits() override;
  std::string DistanceUnits() override;

  // ---- Calibration readback (calibration/Readback.cpp) ----
  // The active frame's calibration matrix, row 0..5 (FX..TZ) and column 0..7 (gauge), read once
  // from the controller's dump and then cached; outside those ranges error 9.
  double calibrationMatrix(std::int16_t row, std::int16_t col) override;
  // The transducer's thermistor reading, asked of the controller every time; sensor monitoring,
  // the data type and the data mode are put back as they were, also when the reading fails.
  std::int16_t thermistorValue() override;

  // ---- Storing calibration information (calibration/StoreInfo.cpp) ----
  // Stores the calibration information of a calibration file, or the values given, for the
  // active tool frame. A controller that stops answering while the record is written ends the
  // store with error 2490. Values the record cannot hold are refused before anything is sent.
  void SetCalvex(const std::string& fileName) override;
  void SetCalibrationInfo(const std::string& forceUnit, const std::string& distanceUnit,
                          double forceCounts, double torqueCounts,
                          const std::string& serial) override;

  // ---- Calibration transfer (calibration/Download.cpp, calibration/Verify.cpp) ----
  // Downloads a calibration file into tool frame toolFrame (-1: the frame the file names),
  // stores its calibration information, restarts the controller and verifies the result.
  // DownloadMatrix sends a 16-bit matrix when the controller supports one and the file's default
  // resolution is not 12; the other two choose the encoding themselves. A file the controller
  // cannot take is refused before anything is sent. A transfer or a verification that fails
  // raises nothing: it shows a message box, and LastCalibrationResult tells what happened.
  void DownloadMatrix(const std::string& fileName, std::int16_t toolFrame = -1) override;
  void Download12BitMatrix(const std::string& fileName, std::int16_t toolFrame = -1) override;
  void Download16BitMatrix(const std::string& fileName, std::int16_t toolFrame = -1) override;
  bool Supports16BitMatrix() const override;
  // Compares what the controller holds with a calibration file; true when everything matches.
  // The first value that differs is shown in a message box.
  bool VerifyCalibration(const std::string& fileName) override;
  const CalibrationResult& LastCalibrationResult() const;

  // ---- Microcode (microcode/Flash.cpp) ----
  // Replaces the controller's microcode with an S-record file, after a warning the user must
  // answer Yes; writes the upload log (brellix/UploadLogFolder.h). Returns true, also when the
  // user declined or a block did not read back equal: LastFlashResult tells what happened.
  bool FlashMicrocode(const std::string& fileName) override;
  const FlashResult& LastFlashResult() const;

  // Asks the long write running on this controller (a store of calibration information, a
  // download, a verification, a microcode update) to stop at its next point where the controller
  // is left consistent: a record being written is abandoned and the memory editor left, a
  // download leaves the controller's download mode, an update ends after the block being
  // written with its upload log in place. The write then fails with error 2492, whose detail
  // says what the controller holds and so what brings it back. A request made while no long
  // write runs stops the next one before it sends anything. Safe to call from a signal handler
  // or from another thread while the write runs; it sends nothing itself.
  void Interrupt() noexcept;

  // The collaborators, for hosts that want to reach them.
  SerialPort& Port();
  Clock& TheClock();
  UserInterface& Ui();
  // Hands the questions, file choices and progress of later members to another user interface
  // (a host that shows them itself); nothing stands for the headless one.
  void Ui(std::shared_ptr<UserInterface> value);

 private:
  std::unique_ptr<ControllerImpl> impl;
  // The library's own tests reach the state through these (link/ControllerImpl.h).
  friend ControllerImpl& ImplOf(Controller& controller) noexcept;
  friend const ControllerImpl& ImplOf(const Controller& controller) noexcept;
};

}  // namespace brellix
