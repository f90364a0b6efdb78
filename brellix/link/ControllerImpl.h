// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "automation/Error.h"
#include "brellix/CalibrationResult.h"
#include "brellix/Clock.h"
#include "brellix/Controller.h"
#include "brellix/ControllerInterface.h"
#include "brellix/FlashResult.h"
#include "brellix/RecordFormat.h"
#include "brellix/SerialPort.h"
#include "brellix/UserInterface.h"
#include "link/CalvexFactory.h"
#include "link/Generation.h"
#include "link/Interruption.h"

namespace brellix {

// The 37-byte calibration information record of one tool frame (config/CalInfoRecord.h).
struct CalInfoRecord;
// One running calibration transfer (calibration/CalTransfer.h).
namespace calibration {
class CalTransfer;
struct CalFileSnapshot;
}  // namespace calibration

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

// What stands behind a Controller: its state and every member of the protocol. The public
// class (brellix/Controller.h) holds one of these and forwards each public member to it
// (link/ControllerFacade.cpp), so the installed header shows none of this and a field added here
// changes nothing for programs built against the library.
//
// This header is the table of contents: each member is defined in the file of the subsystem
// that owns it (link/, data/, config/, calibration/, microcode/). The public members mean what
// brellix/Controller.h says of them.
class ControllerImpl final : public ControllerInterface {
 public:
  ControllerImpl();
  ControllerImpl(std::unique_ptr<SerialPort> port, std::shared_ptr<Clock> clock,
                 std::shared_ptr<UserInterface> ui);
  ~ControllerImpl();
  ControllerImpl(const ControllerImpl&) = delete;
  ControllerImpl& operator=(const ControllerImpl&) = delete;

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
  std::string SendCommand(const std::string& command, double timeOut = 0.0) override;
  bool IsPortOpen() const { return portOpen; }

  // ---- Bias (data/Bias.cpp) ----
  void Bias() override;
  void UnBias() override;
  void DeleteAllBiases() override;

  // ---- Records, streaming, peaks (data/) ----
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
  std::int32_t SensorDataRecord(std::int16_t index, bool readFromController = false) override;

  void StartStreaming() override;
  std::string ReadStreaming() override;
  void StopStreaming() override;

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
  std::int16_t DataMode() const override { return ValueOf(dataMode); }
  void DataMode(std::int16_t value) override;
  std::int16_t DataType() const override { return ValueOf(dataType); }
  void DataType(std::int16_t value) override;
  bool checkSum() const override { return checkSumOn; }
  void checkSum(bool value) override;
  bool UseAnalog() override;
  void UseAnalog(bool value) override;
  std::int16_t CommFastLevel() override;
  void CommFastLevel(std::int16_t value) override;
  bool lfEnabled() override;
  void lfEnabled(bool value) override;
  void EnableAxes(const std::string& axes) override;
  bool IsEnabled(const std::string& axisName) const override;

  // ---- Versions and generation (config/Versions.cpp) ----
  std::string version() const override;
  double FirmwareVersion() const override { return firmwareVersion; }
  std::int16_t ControllerVersion() const override;
  void ControllerVersion(std::int16_t value) override;

  // ---- Processing settings, start-up buffer, monitoring (config/ProcessingSettings.cpp) ----
  bool TempComp() override;
  void TempComp(bool value) override;
  bool CollectPeaks() override;
  void CollectPeaks(bool value) override;
  bool SensorMonitoring() override;
  void SensorMonitoring(bool value) override;
  std::int16_t SampleFrequency() override;
  void SampleFrequency(std::int16_t value) override;
  std::int16_t SensorAveraging() override;
  void SensorAveraging(std::int16_t value) override;
  std::int16_t FilterClock() override;
  void FilterClock(std::int16_t value) override;
  std::string StartUpBuffer() override;
  void StartUpBuffer(const std::string& value) override;
  void EraseAllMonitorConditions() override;

  // ---- Tool frames and memory (config/ToolFrames.cpp) ----
  std::int16_t ActiveFrame() override;
  void ActiveFrame(std::int16_t value) override;
  std::string FrameName() override;
  void DeleteToolFrame(std::int16_t index) override;
  void StoreRunMemory() override;
  void LoadPermanentMemory() override;

  // ---- Tool frame transforms (config/ToolFrameTransforms.cpp) ----
  void ToolFrameData(std::span<double> transData) override;
  void CreateToolTransform(std::int16_t index, const std::string& name, double transX,
                           double transY, double transZ, double rotX, double rotY,
                           double rotZ) override;

  // ---- Reset (config/Reset.cpp) ----
  std::string Reset() override;

  // ---- Calibration information (config/CalibrationInfo.cpp) ----
  double CountsPerForce() override;
  double CountsPerTorque() override;
  std::int16_t MaxForce() override;
  std::int16_t MaxTorque() override;
  std::string SerialNumber() override;
  std::string ForceUnits() override;
  std::string TorqueUnits() override;
  std::string DistanceUnits() override;

  // ---- Calibration readback (calibration/Readback.cpp) ----
  double calibrationMatrix(std::int16_t row, std::int16_t col) override;
  std::int16_t thermistorValue() override;

  // ---- Storing calibration information (calibration/StoreInfo.cpp) ----
  void SetCalvex(const std::string& fileName) override;
  void SetCalibrationInfo(const std::string& forceUnit, const std::string& distanceUnit,
                          double forceCounts, double torqueCounts,
                          const std::string& serial) override;

  // ---- Calibration transfer (calibration/Download.cpp, calibration/Verify.cpp) ----
  void DownloadMatrix(const std::string& fileName, std::int16_t toolFrame = -1) override;
  void Download12BitMatrix(const std::string& fileName, std::int16_t toolFrame = -1) override;
  void Download16BitMatrix(const std::string& fileName, std::int16_t toolFrame = -1) override;
  bool Supports16BitMatrix() const override { return generation.Newer(); }
  bool VerifyCalibration(const std::string& fileName) override;
  const CalibrationResult& LastCalibrationResult() const { return calibrationResult; }
  // Reads every calibration file of a transfer from here on (tests count the reads).
  void UseCalFileReader(CalFileReader reader) { calFileReader = std::move(reader); }

  // ---- Microcode (microcode/Flash.cpp) ----
  bool FlashMicrocode(const std::string& fileName) override;
  const FlashResult& LastFlashResult() const { return flashResult; }

  void Interrupt() noexcept { interruption.Request(); }

  SerialPort& Port() { return *port; }
  Clock& TheClock() { return *clock; }
  UserInterface& Ui() { return *ui; }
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
  // True while a line whose reply did not come in time may still be answered: a reply is then
  // taken only after its own echo.
  bool ExpectsOwnEcho();
  // Notes a line whose reply may still come (after a time-out, or a report in its place).
  void MayStillBeAnswered(const std::string& command);
  // Where the prompt that ends a report read so far stands, from `from` on (not a ">" inside its
  // text); nothing while it has not come.
  std::optional<std::size_t> ReportEnd(const std::string& report, std::size_t from);
  std::int16_t ParseErrorCode(const std::string& text) const;
  // Rethrows `e`, with the hint that another program may hold the device when the controller
  // seemed silent (or sent records of the wrong shape) while one does.
  [[noreturn]] void ThrowExplained(const automation::Error& e) const;

  std::unique_ptr<SerialPort> port;
  std::shared_ptr<Clock> clock;
  std::shared_ptr<UserInterface> ui;

  // Command lines whose replies did not come whole within the time-out, oldest first, and
  // whether the echo of each has come since.
  struct LateReply {
    std::string command;
    double givenUpAt = 0.0;
    bool answered = false;
  };
  std::vector<LateReply> lateReplies;
  // The last transaction took the late answer of the same line sent before.
  bool answeredLateTwin = false;

  bool portOpen = false;
  // The name the port was last opened with.
  std::string portName;
  double timeOutSeconds = 0.0;
  std::array<std::int32_t, 7> record{};
  brellix::DataMode dataMode = DataMode::Ascii;
  bool checkSumOn = false;
  brellix::DataType dataType = DataType::R;
  std::array<std::string, 8> axisNames;
  std::array<bool, 8> axisEnabled{true, true, true, true, true, true, false, false};
  std::string errorMarkerLong;
  std::string errorMarkerShort;
  bool streaming = false;
  std::array<std::int16_t, 13> peakRecord{};  // [1..12]: minima then maxima of FX..TZ
  bool resetOnOpen = true;
  bool restoreMemory = true;
  double firmwareVersion = 0.0;
  std::int16_t recordAttempts = 0;

  // The firmware generation of this controller, learnt by Reset.
  link::Generation generation;
  bool microcodeCorrupt = false;

  // What the last microcode update did (microcode/Flash.cpp).
  FlashResult flashResult;
  // The host's request to stop the long write that runs (Interrupt).
  Interruption interruption;

  // ---- data fields ----
  // The record readers (data/Records.cpp, data/Streaming.cpp).
  void ReadBinaryRecord();
  void ReadAsciiRecord();
  // A record's readers take the format once and hand it down (by value: a few bytes the
  // compiler keeps in registers), so that a record costs one look at the settings.
  void ParseBinaryRecord(const std::string& rec, RecordFormat format);
  void ParseAsciiRecord(const std::string& rec, bool hexStatus, RecordFormat format);
  std::string ReadAsciiStreamRecord(RecordFormat format);
  std::string ReadAsciiStreamLine(char terminator, std::size_t expected);
  std::string ReadBinaryStreamRecord(RecordFormat format);
  // Completes a report met in the stream up to its prompt, from `text` on; returns where that
  // prompt stands.
  std::size_t ReadReportToPrompt(std::string& report, std::size_t text);
  std::string TakeStreamBytes(std::size_t count);
  // The data format as this object assumes it, for messages: "ASCII, data type R, axes FX FY
  // FZ TX TY TZ, narrow fields".
  std::string AssumedFormat() const;
  // Refuses a record that does not have the shape of the assumed format; `received` says what
  // came instead.
  [[noreturn]] void RefuseRecord(const std::string& received) const;
  // The ASCII record after Ctrl-T up to its carriage return, then its line feed and prompt as
  // they come; false when the line end did not come within the port's time-out.
  bool TakeAsciiRecordLine(std::string& rec);
  // The format records have now, and whether their length is known: told by a restart, or
  // learnt from the line for this format (data/ShapeLearning.cpp).
  RecordFormat CurrentRecordFormat() const;
  bool RecordShapeKnown() const;
  // Everything that came after a request until the line fell quiet, `length` being what the
  // format expects; empty when nothing came within the port's time-out.
  std::string ReadRecordToQuiet(std::size_t length);
  // The port's time-out as the port waits it, in seconds.
  double PortTimeOut() const;

  // Bytes of the binary stream already taken from the port that belong to the next record.
  std::string streamCarry;
  // The format of the running stream, taken at its start: nothing changes the format while a
  // stream runs (every setting is a command, and a command stops the stream first).
  RecordFormat streamFormat;
  // The format whose record length was learnt from the line since the port was opened.
  std::optional<RecordFormat> learntFormat;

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
  // After the reset character came back: true when it was a matrix download's echo, which the
  // probe has ended (the controller runs its microcode), false for a boot loader.
  bool LeftDownloadMode();
  std::uint32_t ScanStartupError(const std::string& line);
  void AcknowledgeNvramCorrupted();

  // Calibration information (config/CalibrationInfo.cpp).
  void ReadCalibrationInfo();
  void ReadCalInfoRecord(std::int16_t frame, CalInfoRecord& record);
  std::string ReadUntilChar(char c);
  std::string ReadDelimitedValue(char start, char end);
  // Storing the record (calibration/StoreCalInfo.cpp).
  void StoreCalInfoRecord(std::int16_t frame, const CalInfoRecord& record);
  // Selects the frame that was active before a store for another one; when that fails, the
  // caches of the active frame are forgotten, so that none disagrees with the controller.
  void SelectFrameAgain(std::int16_t frame);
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
  // The error of a download the host stopped while its transfer ran (`interrupted`, from the
  // transfer), once the controller is out of its download mode.
  automation::Error StoppedTransfer(const automation::Error& interrupted,
                                    const calibration::CalTransfer& transfer);
  // A transfer on this controller's port, clock, user interface and generation; its boxes carry
  // `title`.
  std::unique_ptr<calibration::CalTransfer> StartTransfer(const std::string& title);
  // Verification (calibration/Verify.cpp): the checks made before a file is read, then the
  // comparison with the values of the file as they were read once.
  void BeginVerification();
  bool VerifyAgainst(calibration::CalFileSnapshot file);
  CalibrationResult calibrationResult;
  CalFileReader calFileReader = LoadCalFileForTransfer;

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

// The implementation behind a Controller, for the library's own tests: they link the library
// statically and read the state through their friend structs.
ControllerImpl& ImplOf(Controller& controller) noexcept;
const ControllerImpl& ImplOf(const Controller& controller) noexcept;

}  // namespace brellix
