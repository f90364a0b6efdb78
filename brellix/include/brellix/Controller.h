#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "automation/Error.h"
#include "brellix/CalibrationResult.h"
#include "brellix/Clock.h"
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
class BRELLIX_API Controller {
 public:
  // The machine's own port, clock and a headless user interface.
  Controller();
  // Injected port, clock and user interface (tests, hosts with their own dialogs).
  Controller(std::unique_ptr<SerialPort> port, std::shared_ptr<Clock> clock,
             std::shared_ptr<UserInterface> ui);
  ~Controller();
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // ---- Controller link (link/Lifecycle.cpp, link/Transaction.cpp) ----
  void OpenPort(const std::string& portName, const std::string& options = "");
  void ClosePort();
  double TimeOut() const { return timeOutSeconds; }
  void TimeOut(double seconds);
  void Purge();
  std::string ReadFromPort();
  bool ResetOnOpen() const { return resetOnOpen; }
  void ResetOnOpen(bool value) { resetOnOpen = value; }
  bool RestoreMemory() const { return restoreMemory; }
  void RestoreMemory(bool value) { restoreMemory = value; }
  // One command line through the transaction; returns every character received after it.
  // A non-zero timeOut is a read time-out in seconds for this call only.
  std::string SendCommand(const std::string& command, double timeOut = 0.0);
  bool IsPortOpen() const { return portOpen; }

  // ---- Bias (data/Bias.cpp) ----
  void Bias();
  void UnBias();
  void DeleteAllBiases();

  // ---- Records, streaming, peaks (data/) ----
  // Requests one data record (Ctrl-T) and keeps it; the accessors below return its fields,
  // taking a fresh record first when readFromController is true.
  void QuickData();
  std::int32_t Fx(bool readFromController = false);
  std::int32_t Fy(bool readFromController = false);
  std::int32_t Fz(bool readFromController = false);
  std::int32_t Tx(bool readFromController = false);
  std::int32_t Ty(bool readFromController = false);
  std::int32_t Tz(bool readFromController = false);
  std::int16_t G0(bool readFromController = false);
  std::int16_t G1(bool readFromController = false);
  std::int16_t G2(bool readFromController = false);
  std::int16_t G3(bool readFromController = false);
  std::int16_t G4(bool readFromController = false);
  std::int16_t G5(bool readFromController = false);
  std::int16_t QueryErrorCode(bool readFromController = false);
  // index 0 is the status code, 1..6 are FX..TZ.
  std::int32_t SensorDataRecord(std::int16_t index, bool readFromController = false);

  void StartStreaming();
  // The next record of the stream, kept like QuickData's and returned as received.
  std::string ReadStreaming();
  void StopStreaming();

  // index 1..6 are the minima of FX..TZ, 7..12 the maxima.
  std::int32_t PeakFTData(std::int16_t index, bool readFromController = false);
  void ReadPeakData();
  std::int32_t MinFx(bool readFromController = false);
  std::int32_t MinFy(bool readFromController = false);
  std::int32_t MinFz(bool readFromController = false);
  std::int32_t MinTx(bool readFromController = false);
  std::int32_t MinTy(bool readFromController = false);
  std::int32_t MinTz(bool readFromController = false);
  std::int32_t MaxFx(bool readFromController = false);
  std::int32_t MaxFy(bool readFromController = false);
  std::int32_t MaxFz(bool readFromController = false);
  std::int32_t MaxTx(bool readFromController = false);
  std::int32_t MaxTy(bool readFromController = false);
  std::int32_t MaxTz(bool readFromController = false);
  void ClearPeaks();

  // ---- Communication and data settings (config/DataSettings.cpp) ----
  // The data format is never read back: these return what was last sent.
  std::int16_t DataMode() const { return static_cast<std::int16_t>(dataMode); }
  void DataMode(std::int16_t value);
  std::int16_t DataType() const { return static_cast<std::int16_t>(dataType); }
  void DataType(std::int16_t value);
  bool checkSum() const { return checkSumOn; }
  void checkSum(bool value);
  // Asked of the controller once, then cached.
  bool UseAnalog();
  void UseAnalog(bool value);
  std::int16_t CommFastLevel();
  void CommFastLevel(std::int16_t value);
  bool lfEnabled();
  void lfEnabled(bool value);
  // Enables the axes whose names ("FX".."TZ", "FR", "TR") occur in the text; the rest go off.
  void EnableAxes(const std::string& axes);
  bool IsEnabled(const std::string& axisName) const;

  // ---- Versions and generation (config/Versions.cpp) ----
  // This library's own version, "major.minor.patch".
  std::string version() const;
  double FirmwareVersion() const { return firmwareVersion; }
  std::int16_t ControllerVersion() const;
  // The generation is the controller's to tell: writing only says so in a message box.
  void ControllerVersion(std::int16_t value);

  // ---- Processing settings, start-up buffer, monitoring (config/ProcessingSettings.cpp) ----
  // Asked of the controller once, then cached. Writes of CollectPeaks, SampleFrequency and
  // StartUpBuffer forget the cache, so the next read returns what the controller made of them.
  bool TempComp();
  void TempComp(bool value);
  bool CollectPeaks();
  void CollectPeaks(bool value);
  bool SensorMonitoring();
  // Never raises: switching monitoring off also works while monitor reports flood the line.
  void SensorMonitoring(bool value);
  std::int16_t SampleFrequency();
  void SampleFrequency(std::int16_t value);
  std::int16_t SensorAveraging();
  void SensorAveraging(std::int16_t value);
  std::int16_t FilterClock();
  void FilterClock(std::int16_t value);
  // The commands the controller runs after every restart, separated by ";".
  std::string StartUpBuffer();
  // Refuses text holding a double quote or a carriage return before anything is sent.
  void StartUpBuffer(const std::string& value);
  void EraseAllMonitorConditions();

  // ---- Tool frames and memory (config/ToolFrames.cpp) ----
  std::int16_t ActiveFrame();
  // Selects a frame (nothing is sent when it is the cached one) and reads its calibration
  // information.
  void ActiveFrame(std::int16_t value);
  std::string FrameName();
  void DeleteToolFrame(std::int16_t index);
  void StoreRunMemory();
  void LoadPermanentMemory();

  // ---- Reset (config/Reset.cpp) ----
  // Restarts the controller and brings this object into line with it; returns the banner and
  // the start-up output. Corrupted memory or microcode is repaired with the user's help while
  // RestoreMemory is true.
  std::string Reset();

  // ---- Calibration information (config/CalibrationInfo.cpp) ----
  // The calibration information of the active tool frame, read once and then cached.
  double CountsPerForce();
  double CountsPerTorque();
  std::int16_t MaxForce();
  std::int16_t MaxTorque();
  std::string SerialNumber();
  std::string ForceUnits();
  std::string TorqueUnits();
  std::string DistanceUnits();

  // ---- Calibration transfer (calibration/Download.cpp, calibration/Verify.cpp) ----
  // Downloads a calibration file into tool frame toolFrame (-1: the frame the file names),
  // stores its calibration information, restarts the controller and verifies the result.
  // DownloadMatrix sends a 16-bit matrix when the controller supports one and the file's default
  // resolution is not 12; the other two choose the encoding themselves. A file the controller
  // cannot take is refused before anything is sent. A transfer or a verification that fails
  // raises nothing: it shows a message box, and LastCalibrationResult tells what happened.
  void DownloadMatrix(const std::string& fileName, std::int16_t toolFrame = -1);
  void Download12BitMatrix(const std::string& fileName, std::int16_t toolFrame = -1);
  void Download16BitMatrix(const std::string& fileName, std::int16_t toolFrame = -1);
  bool Supports16BitMatrix() const { return supports16BitFlag == 1; }
  // Compares what the controller holds with a calibration file; true when everything matches.
  // The first value that differs is shown in a message box.
  bool VerifyCalibration(const std::string& fileName);
  const CalibrationResult& LastCalibrationResult() const { return calibrationResult; }

  // ---- Microcode (microcode/Flash.cpp) ----
  // Replaces the controller's microcode with an S-record file, after a warning the user must
  // answer Yes; writes the upload log (brellix/UploadLogFolder.h). Returns true, also when the
  // user declined or a block did not read back equal: LastFlashResult tells what happened.
  bool FlashMicrocode(const std::string& fileName);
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
