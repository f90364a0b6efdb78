// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FlashMode.h"
#include "LineSource.h"
#include "Transducer.h"
#include "sim/ControllerState.h"
#include "sim/SimOptions.h"

namespace brellix::sim {

// The controller's error codes. All lie from 100 up, so that a refusal can be told in the
// binary form too (that form carries codes 100 to 150); monitor conditions report 110 + index.
namespace code {
inline constexpr int kUnknownCommand = 101;
inline constexpr int kBadArgument = 102;
inline constexpr int kLocked = 103;
inline constexpr int kNoSuchFrame = 104;
inline constexpr int kBiasStackFull = 105;
inline constexpr int kDownloadAborted = 106;
inline constexpr int kMonitorBase = 110;
}  // namespace code

// What a command line produces: the reply and how long the controller takes before it.
struct Reply {
  std::string text;
  double delay = 0.001;
};

// One record's values: FX..TZ, FR, TR (counts, or raw channels in diagnostic output).
struct Reading {
  std::array<double, 8> values{};
  int firingCondition = -1;  // index of the first monitor condition that holds, or -1
};

using CalInfoRecord = std::array<std::uint8_t, kCalInfoSize>;

// The calibration information record of one frame, with its checksum in byte 36.
CalInfoRecord MakeCalInfo(double countsPerForce, double countsPerTorque, std::string_view serial,
                          std::string_view forceUnit, std::string_view torqueUnit,
                          std::string_view distanceUnit);
void SealCalInfo(CalInfoRecord& record);

// Where the values of the record stand: the counts per force and per torque as little-endian
// doubles, then the serial and the three unit names, each padded with zero bytes.
struct CalInfoField {
  std::size_t offset;
  std::size_t size;
};
namespace calinfo {
inline constexpr std::size_t kCountsPerForce = 0;
inline constexpr std::size_t kCountsPerTorque = 8;
inline constexpr CalInfoField kSerial{16, 7};
inline constexpr CalInfoField kForceUnit{23, 3};
inline constexpr CalInfoField kTorqueUnit{26, 7};
inline constexpr CalInfoField kDistanceUnit{33, 3};
}  // namespace calinfo

void PutRecordDouble(CalInfoRecord& record, std::size_t offset, double value);
double RecordDouble(const CalInfoRecord& record, std::size_t offset);
// Text longer than the field is cut to it.
void PutRecordText(CalInfoRecord& record, CalInfoField field, std::string_view text);
// The field's text without its padding (bytes 0 and FF).
std::string RecordText(const CalInfoRecord& record, CalInfoField field);

class ModelCore : public LineSource {
 public:
  explicit ModelCore(SimOptions options);

  // How fast the controller's line carries bytes: the baud rate of its options, ten bits a byte,
  // or a slow controller's pace, one byte per pause.
  double LineBytesPerSecond() const {
    return options.line.kind == LineModel::Kind::kSlow ? 1.0 / options.line.interval
                                                       : options.baud / 10.0;
  }

  void Receive(std::string_view bytes, double now) override;
  std::string TakeOutput(double now, std::vector<std::size_t>* ends) override;
  std::optional<double> NextOutputTime() const override;

  Reading ReadingAt(double t) const;
  // The report a tripped monitor condition sends, in the form of the current data mode.
  std::string MonitorReport(int condition, std::string_view text) const;
  // A new load from the time last seen on; peaks collected so far keep the old one.
  void ChangeLoad(const std::array<double, 6>& newLoad);
  std::uint8_t MemoryByte(std::uint16_t address) const;
  // A fault of the download (FaultPhase::kDownload) in place of the one set before; cleared,
  // a controller it silenced answers again. The options' own download faults stay.
  void SetDownloadFault(const LineFault& fault);
  void ClearDownloadFault();

  SimOptions options;
  ControllerState state;
  std::array<double, 6> load{};

  // One entry of the command table (CommandTable.cpp).
  using Handler = Reply (ModelCore::*)(std::string_view args);
  struct Command {
    std::string_view mnemonic;
    Handler handler;
    std::string_view layout;
    std::string_view readBy;
  };
  static const std::vector<Command>& CommandTable();

 private:
  enum class Mode {
    Command,
    NvramWait,
    Editor,
    EditorModify,
    Confirm,
    UpdateQuestion,
    Update,
    Download
  };

  // Output timing.
  double Emit(std::string_view bytes, double delay = 0.0);
  double EmitAt(double due, std::string_view bytes);
  void Advance(double now);
  // Without delays: tops the stream's waiting output up to a burst of records.
  void FillStream();
  std::optional<double> NextFiringTick(double from) const;
  double RecordPeriod() const;
  std::size_t RecordLength() const;
  bool FloodActive() const;
  std::array<double, 6> UnbiasedCountsAt(double t) const;

  // Input.
  void HandleByte(char c);
  void HandleEditorByte(char c);
  // The boot loader and the update dialogue (FlashMode.cpp).
  void HandleBootLoaderByte(char c);
  void HandleUpdateByte(char c);
  void HandleUpdateLine(const std::string& line);
  void HandleLine(const std::string& line);
  Reply ExecuteLine(std::string_view line, bool fromStartUp);
  void Restart();
  void FinishBoot(double at);
  void ReinitializeMemory();
  std::string RunStartUpMacro(double at);

  // Reply layouts.
  std::string Nl() const;
  std::string EchoedCr() const;
  std::string Ok() const;
  std::string Value(std::string_view value) const;
  Reply Refuse(int errorCode, std::string_view text) const;
  std::string Report(int errorCode, std::string_view text) const;
  std::string Binary16(std::int32_t value) const;
  std::string FormatRecord(double t);
  std::string RecordForCommand(double t);
  std::string EditorLine() const;
  void StartStream(double firstReplyDue);
  void UpdatePeaks(double t);
  bool Wide() const;
  ToolFrame& ActiveFrame();
  const ToolFrame& ActiveFrame() const;
  void SetMemoryByte(std::uint16_t address, std::uint8_t value);

  // Command handlers (CommandTable.cpp).
  Reply DataFormat(std::string_view args);
  Reply AxisMask(std::string_view args);
  Reply AnalogOutput(std::string_view args);
  Reply FastLevel(std::string_view args);
  Reply LineFeeds(std::string_view args);
  Reply TempComp(std::string_view args);
  Reply PeakCollection(std::string_view args);
  Reply Monitoring(std::string_view args);
  Reply SampleFrequency(std::string_view args);
  Reply Averaging(std::string_view args);
  Reply FilterClock(std::string_view args);
  Reply ZipMacro(std::string_view args);
  Reply MonitorDefinitions(std::string_view args);
  Reply Bias(std::string_view args);
  Reply UnBias(std::string_view args);
  Reply DeleteBiases(std::string_view args);
  Reply QueryPeaks(std::string_view args);
  Reply ClearPeaks(std::string_view args);
  Reply QueryStream(std::string_view args);
  Reply QueryRecord(std::string_view args);
  Reply ToolFrameCommand(std::string_view args);
  Reply DeleteFrame(std::string_view args);
  Reply CreateFrame(std::string_view args);
  Reply SaveMemory(std::string_view args);
  Reply LoadMemory(std::string_view args);
  Reply CalibrationSettings(std::string_view args);
  // The rated load the "DS" dump shows: with a 16-bit matrix in counts per whole count.
  std::int32_t ShownRated(std::int32_t rated, std::size_t countsOffset, std::int32_t counts) const;
  // The matrix download (DownloadMode.cpp).
  Reply IntegerMatrixDownload(std::string_view args);
  Reply FloatMatrixDownload(std::string_view args);
  Reply StartDownload(std::string_view args, bool floating);
  void HandleDownloadByte(char c);
  void FinishDownload();
  void AbortDownload();
  Reply CalInfoText(std::string_view args);
  Reply TransducerSerialQuery(std::string_view args);
  Reply MatrixDump(std::string_view args);
  Reply MemoryEditor(std::string_view args);
  Reply Gauges(std::string_view args);
  Reply GaugeBias(std::string_view args);
  Reply SerialNumber(std::string_view args);
  Reply PartType(std::string_view args);
  Reply ValidAxes(std::string_view args);
  Reply AnalogRange(std::string_view args);
  Reply UpdateCommand(std::string_view args);
  Reply OnOffSetting(std::string_view args, bool& setting, std::string_view label);

  Transducer transducer_;
  struct Chunk {
    double due;
    std::string bytes;
  };
  std::deque<Chunk> queue_;
  double now_ = 0.0;
  double lastDue_ = 0.0;
  bool silenced_ = false;  // a download's fault silenced the controller
  // The download's fault=KIND, which a transport may replace or clear, and whether it was the
  // one that silenced the controller.
  std::optional<LineFault> downloadFault_;
  bool silencedBySetFault_ = false;
  std::uint64_t checksummedRecords_ = 0;

  Mode mode_ = Mode::Command;
  std::string line_;
  std::string confirmLine_;
  std::uint16_t editAddress_ = 0;
  std::string editDigits_;
  std::map<std::uint16_t, std::uint8_t> otherMemory_;  // editor bytes outside the records
  FlashDialogue flash_;

  double nextRecordAt_ = 0.0;
  double nextFloodAt_ = 0.0;
  double lastPeakAt_ = 0.0;
  bool streamStartPending_ = false;
  bool floodStartPending_ = false;

  // A matrix download in progress ("DT", "DF"): the tool frame byte, then every byte of the
  // matrix and the transform, each echoed and then acknowledged by the host.
  struct Download {
    bool floating = false;
    int frame = -1;                   // until the tool frame byte came
    std::vector<std::uint8_t> bytes;  // after the tool frame byte
    bool awaitingAck = false;
    std::uint64_t received = 0;  // bytes of this download so far, the frame byte first
  };
  Download download_;
};

}  // namespace brellix::sim
