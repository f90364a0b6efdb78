#pragma once

#include <array>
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

// The 37-byte calibration information record of one tool frame (config/CalInfoRecord.h).
struct CalInfoRecord;
// One running calibration transfer (calibration/CalTransfer.h).
namespace calibration {
class CalTransfer;
}

// A value read from the controller once and kept until the cache is forgotten.
template <class T>
struct Known {
  T value{};
  bool known = false;
  void Set(T v) {
    value = std::move(v);
    known = true;
  }
  void Forget() { known = false; }
};

// One force/torque sensor controller on one serial port.
//
// This header is the table of contents: each member is defined in the file of the subsystem
// that owns it (link/, data/, config/, calibration/, microcode/). Properties are a pair of
// overloads: `TimeOut()` reads, `TimeOut(v)` writes.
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
  double TimeOut() const override { return timeOutSeconds; }
  void TimeOut(double seconds) override;
  void Purge() override;
  std::string ReadFromPort() override;
  bool ResetOnOpen() const override { return resetOnOpen; }
  void ResetOnOpen(bool value) override { resetOnOpen = value; }
  bool RestoreMemory() const override { return restoreMemory; }
  void RestoreMemory(bool value) override { restoreMemory = value; }
  // One command line through the transaction; returns every character received after it.
  // A non-zero timeOut is a read time-out in seconds for this call only.
  std::string SendCommand(const std::string& command, double timeOut = 0.0) override;
  bool IsPortOpen() const { return portOpen; }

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
  std::int16_t DataMode() const override { return static_cast<std::int16_t>(dataMode); }
  void DataMode(std::int16_t value) override;
  std::int16_t DataType() const override { return static_cast<std::int16_t>(dataType); }
  void DataType(std::int16_t value) override;
  bool checkSum() const override { return checkSumOn; }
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
  double FirmwareVersion() const override { return firmwareVersion; }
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
  bool Supports16BitMatrix() const override { return supports16BitFlag == 1; }
  // Compares what the controller holds with a calibration file; true when everything matches.
  // The first value that differs is shown in a message box.
  bool VerifyCalibration(const std::string& fileName) override;
  const CalibrationResult& LastCalibrationResult() const { return calibrationResult; }

  // ---- Microcode (microcode/Flash.cpp) ----
  // Replaces the controller's microcode with an S-record file, after a warning the user must
  // answer Yes; writes the upload log (brellix/UploadLogFolder.h). Returns true, also when the
  // user declined or a block did not read back equal: LastFlashResult tells what happened.
  bool FlashMicrocode(const std::string& fileName) override;
  const FlashResult& LastFlashResult() const { return flashResult; }

  // The collaborators, for hosts that want to reach them.
  SerialPort& Port() { return *port; }
  Clock& TheClock() { return *clock; }
  UserInterface& Ui() { return *ui; }
  // Hands the questions, file choices and progress of later members to another user interface
  // (a host that shows them itself); nothing stands for the headless one.
  void Ui(std::shared_ptr<UserInterface> value);

 private:
  // Tests read the object's state through this.
  friend struct ControllerInternals;

  // ---- link ----
  void EnsurePortOpen() const;
  void InitDefaults();
  // Forget the cached settings of each subsystem (part of InitDefaults).
  void ForgetDataSettings();
  void ForgetConfiguration();
  void HandlePendingInput();
  std::string SendCommandOnce(const std::string& command, double timeOut, int resendsLeft);
  std::int16_t ParseErrorCode(const std::string& text) const;
  // Rethrows `e`, with the hint that another program may hold the device when the controller
  // seemed silent (or sent records of the wrong shape) while one does.
  [[noreturn]] void ThrowExplained(const automation::Error& e) const;

  std::unique_ptr<SerialPort> port;
  std::shared_ptr<Clock> clock;
  std::shared_ptr<UserInterface> ui;

  bool portOpen = false;
  // The name the port was last opened with.
  std::string portName;
  double timeOutSeconds = 0.0;
  std::array<std::int32_t, 7> record{};
  std::int32_t dataMode = 0;
  bool checkSumOn = false;
  std::int32_t dataType = 2;
  std::array<std::string, 8> axisNames;
  std::array<bool, 8> axisEnabled{true, true, true, true, true, true, false, false};
  std::int16_t enabledAxisCount = 6;
  std::string errorMarkerLong;
  std::string errorMarkerShort;
  bool streaming = false;
  std::array<std::int16_t, 13> peakRecord{};  // [1..12]: minima then maxima of FX..TZ
  bool resetOnOpen = true;
  bool restoreMemory = true;
  double firmwareVersion = 0.0;
  std::int16_t recordAttempts = 0;

  // The firmware generation of this controller, learnt by Reset.
  std::int32_t controllerVersionFlag = 0;
  std::int32_t supports16BitFlag = 0;
  std::int32_t calInfoBaseAddress = 0;
  bool microcodeCorrupt = false;
  // True once a restart's banner told the generation; the flags above are assumed until then.
  bool generationKnown = false;

  // What the last microcode update did (microcode/Flash.cpp).
  FlashResult flashResult;

  // ---- data fields ----
  // The record readers (data/Records.cpp, data/Streaming.cpp).
  void ReadBinaryRecord();
  void ReadAsciiRecord();
  std::size_t BinaryRecordLength() const;     // without the checksum byte
  std::size_t AsciiRecordLength() const;      // a single record after Ctrl-T
  std::size_t AsciiStreamLineLength() const;  // a streamed line, its terminator included
  void ParseBinaryRecord(const std::string& rec);
  void ParseAsciiRecord(const std::string& rec, bool hexStatus);
  std::string ReadAsciiStreamRecord();
  std::string ReadAsciiStreamLine(char terminator);
  std::string ReadBinaryStreamRecord();
  std::string TakeStreamBytes(std::size_t count);
  // The data format as this object assumes it, for messages: "ASCII, data type R, axes FX FY
  // FZ TX TY TZ, narrow fields".
  std::string AssumedFormat() const;
  // Refuses a record that does not have the shape of the assumed format; `received` says what
  // came instead.
  [[noreturn]] void RefuseRecord(const std::string& received) const;
  // The first few characters already waiting after a record, where its end must stand.
  std::string WaitingAfterRecord();

  // Bytes of the binary stream already taken from the port that belong to the next record.
  std::string streamCarry;

  // The cached communication settings (config/DataSettings.cpp).
  Known<bool> useAnalog;
  Known<std::int16_t> commFastLevel;
  Known<bool> lfEnabledValue;

  // ---- config fields ----
  // Tests of the configuration read and set this state.
  friend struct ConfigInternals;

  // Processing settings and monitoring (config/ProcessingSettings.cpp).
  std::int16_t ParseAckValue(const std::string& reply, int byteCount) const;
  void ApplyStartupSettings();
  static std::string NextToken(std::string& text, char separator);
  void ForceMonitoringOff();
  bool ReadMonitoringState();

  // Reset (config/Reset.cpp).
  std::string ResetController(bool afterMicrocodeUpdate);
  std::string RepairMicrocode(bool afterMicrocodeUpdate);
  std::uint32_t ScanStartupError(const std::string& line);
  void AcknowledgeNvramCorrupted();

  // Calibration information (config/CalibrationInfo.cpp).
  void ReadCalibrationInfo();
  void ReadCalInfoRecord(std::int16_t frame, CalInfoRecord& record);
  std::string ReadUntilChar(char c);
  std::string ReadDelimitedValue(char start, char end);
  // Storing the record (config/StoreCalInfo.cpp).
  void StoreCalInfoRecord(std::int16_t frame, const CalInfoRecord& record);
  // Refuses a store before anything is sent while no restart told the generation: the record
  // would be written to the wrong place of an older controller's memory.
  void RequireGenerationToStore() const;

  // Reading the matrix back (calibration/Readback.cpp): into calMatrix from the dump of the data
  // mode the object is in.
  void LoadCalibrationInfo();
  std::array<std::array<double, 8>, 6> ReadMatrixText();
  std::array<std::array<double, 8>, 6> ReadMatrixBinary();

  // Calibration transfer (calibration/Download.cpp).
  enum class MatrixEncoding { ByFile, Integer, Floating };
  void Download(const std::string& fileName, std::int16_t toolFrame, MatrixEncoding encoding);
  // Brings a controller whose matrix download stopped halfway back to its command lines.
  void EndStoppedDownload();
  // A transfer on this controller's port, clock, user interface and generation; its boxes carry
  // `title`.
  std::unique_ptr<calibration::CalTransfer> StartTransfer(const std::string& title);
  CalibrationResult calibrationResult;

  Known<bool> tempComp;
  Known<bool> collectPeaks;
  Known<bool> sensorMonitoring;
  Known<std::int16_t> sampleFrequency;
  Known<std::int16_t> sensorAveraging;
  Known<std::int16_t> filterClock;
  Known<std::string> startUpBuffer;

  Known<std::int16_t> activeFrame;
  Known<std::string> frameName;
  // The transform and matrix caches of the active frame belong to their readers; selecting
  // another frame or reloading the permanent memory forgets them here.
  bool toolFrameDataKnown = false;
  bool calMatrixKnown = false;
  // The active frame's transform as the controller reports it: translations X, Y, Z, then
  // rotations X, Y, Z (config/ToolFrameTransforms.cpp).
  std::array<std::int16_t, 6> toolFrameData{};
  // The active frame's calibration matrix: rows FX..TZ, columns gauges 0..7.
  std::array<std::array<double, 8>, 6> calMatrix{};

  // The calibration information of the active frame, valid while calInfoKnown.
  double countsPerForce = 0.0;
  double countsPerTorque = 0.0;
  double maxForce = 0.0;
  double maxTorque = 0.0;
  std::string serialNumber;
  std::string forceUnits;
  std::string torqueUnits;
  std::string distanceUnits;
  bool calInfoKnown = false;
};

}  // namespace brellix
