// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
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

/// @namespace brellix
/// libbrellix: the controller, its port, clock and user interface, and the settings of the
/// whole library.
namespace brellix {

/// The state and the protocol behind a Controller, which the library keeps to itself.
class ControllerImpl;

/// One force/torque sensor controller on one serial port: the whole controller protocol.
///
/// Properties are a pair of overloads: `TimeOut()` reads, `TimeOut(v)` writes. Every member that
/// talks to the controller needs an open port (OpenPort) and fails with automation::Error
/// 0x800409AE "No port has been opened successfully." without one; most need the restart that
/// OpenPort runs (Reset), which tells the firmware generation, the record format and the
/// calibration information.
///
/// Every member runs on the caller's thread and blocks it until the controller has answered:
/// a read waits at most the port's time-out (TimeOut), a command is sent again at most three
/// times, and the protocol's pauses sleep on the object's Clock without using the processor.
/// A controller that does not answer fails the call with 0x800409AD (one of the "not
/// responding" texts); a device that went away (an adapter pulled out, a pseudo-terminal
/// closed) with 0x800409BB. The controller's refusal of a command is 0x80040000 + 2470 + its
/// error code, with the controller's report ("Error Message From Controller: E101 Unknown
/// command"), and a monitor report it sent on its own is raised by the next call. The platform's
/// run-time errors (5, 6, 9, 13, 53, ...) keep their numbers; brellix/ErrorNumbers.h names the
/// others.
///
/// One thread uses an object at a time; two objects on two threads are independent. The
/// object holds only a pointer to its state, which the library keeps to itself: a later release
/// can change that state without changing this class, so programs built against one release
/// run with the next one of the same soname. The members of its automation interface
/// (brellix/ControllerInterface.h) are overrides; the others are this library's additions for
/// C++ hosts.
class BRELLIX_API Controller final : public ControllerInterface {
 public:
  /// The identity of the class, "Brellix.Controller".
  static constexpr automation::Identity kClassId = kControllerClassId;

  /// A controller on the machine's own port, on the real clock, with the headless user
  /// interface: message boxes are printed to standard error, Yes/No questions answered No,
  /// file choices answered with none. Opens nothing.
  Controller();
  /// A controller on the port, clock and user interface given (tests, hosts with their own
  /// dialogs); a null port, clock or user interface stands for the machine's port, the real
  /// clock or the headless user interface.
  Controller(std::unique_ptr<SerialPort> port, std::shared_ptr<Clock> clock,
             std::shared_ptr<UserInterface> ui);
  /// Closes the port if it is open; sends nothing.
  ~Controller();
  Controller(const Controller&) = delete;             ///< Not copied: it owns its port.
  Controller& operator=(const Controller&) = delete;  ///< Not assigned: it owns its port.

  /// Whether the object serves the interface of that identity: this one and its two earlier
  /// versions.
  bool Supports(const automation::Identity& interfaceId) const noexcept override;

  /// @name The port and the command transaction
  ///@{

  /// Opens the port `portName` and, while ResetOnOpen is true, restarts the controller (Reset).
  ///
  /// A port that is open is closed first. The name selects the transport: a device path
  /// (`/dev/ttyUSB0`, a pseudo-terminal, `COM7` on Windows), `tcp://host:port` for a serial
  /// device server, or `sim:OPTIONS` where a program registered the simulator. `options` are
  /// the line settings of a device, "baud,parity,data bits,stop bits" ("9600,n,8,1" when
  /// empty). What waits on the port is dropped before the restart. Blocks for the restart, a
  /// few seconds on a real line.
  ///
  /// Fails with 0x800409A6 "Open Failed on NAME." (the reason in its detail: no such device,
  /// permission denied, line settings that are wrong), 0x800409A7 "Open Succeeded, but another
  /// application may be using NAME." when another program holds the device, and with Reset's
  /// errors.
  void OpenPort(const std::string& portName, const std::string& options = "") override;
  /// Closes the port if it is open; sends nothing, raises nothing.
  void ClosePort() override;
  /// The port's read time-out in seconds, as last set (0 on a new object, which means the
  /// default of 0.35 s). No traffic.
  double TimeOut() const override;
  /// Sets the port's read time-out in seconds, rounded to milliseconds; 0 goes back to 0.35 s.
  /// Every wait for an answer ends after at most this long with nothing received.
  void TimeOut(double seconds) override;
  /// Drops everything that waits in the port's buffers, both ways. Fails with 0x800409AE
  /// without an open port.
  void Purge() override;
  /// Every byte waiting on the port, without waiting for more; empty when nothing waits.
  std::string ReadFromPort() override;
  /// Whether OpenPort restarts the controller (true on a new object). Without the restart the
  /// object does not know the firmware generation or the record format, and the members that
  /// need them say so instead of guessing.
  bool ResetOnOpen() const override;
  /// Sets whether OpenPort restarts the controller.
  void ResetOnOpen(bool value) override;
  /// Whether Reset repairs corrupted memory or microcode with the user's help (true on a new
  /// object); false makes Reset fail with 0x800409B4 on corrupted memory instead.
  bool RestoreMemory() const override;
  /// Sets whether Reset repairs corrupted memory or microcode.
  void RestoreMemory(bool value) override;
  /// Sends one command line (without its carriage return) through the command transaction and
  /// returns every character received after it, echo, ACK, value and prompt as they came.
  ///
  /// A running stream is stopped first, and a monitor report waiting on the line is raised
  /// instead (0x80040000 + 2470 + its code). The reply ends at the controller's prompt; a reply
  /// that does not end is asked for again, three times at most. A non-zero `timeOut` is the read
  /// time-out in seconds for this call only.
  ///
  /// Fails with 0x800409AA for an empty or blank command, 0x800409A9 for "QS" and Ctrl-T (use
  /// StartStreaming and QuickData), 0x800409AD when the controller does not answer, and
  /// 0x80040000 + 2470 + c with "Error Message From Controller: " and its report when the
  /// controller refuses the command with error code c.
  std::string SendCommand(const std::string& command, double timeOut = 0.0) override;
  /// Whether a port is open. No traffic.
  bool IsPortOpen() const;
  ///@}

  /// @name Bias
  /// A bias makes the present load the zero of every axis, until the next restart (or the
  /// bias is removed). Each sends one command line through SendCommand and fails as it does.
  ///@{

  /// Sends "SB": the present load becomes the zero of every axis.
  void Bias() override;
  /// Sends "SU": removes the last bias.
  void UnBias() override;
  /// Sends "SZ": removes every bias the controller holds.
  void DeleteAllBiases() override;
  ///@}

  /// @name Records
  /// A record is the status code and FX..TZ in counts (divide by CountsPerForce and
  /// CountsPerTorque for the calibration's units). It is returned only when it has the shape the
  /// object expects (data mode, data type, enabled axes, field widths of the generation): one
  /// that does not fails with 0x800409B5 instead of giving numbers.
  ///@{

  /// Requests one data record (Ctrl-T) and keeps it; the accessors below return its fields.
  ///
  /// A running stream is stopped first, and a waiting monitor report raised. Blocks until the
  /// record is in, at most the port's time-out (an ASCII record is asked for up to three
  /// times). Fails with 0x800409AD when no record comes, 0x800409AF when a binary record's
  /// checksum is wrong, 0x800409B5 when it has another shape than the object expects.
  void QuickData() override;
  /// FX of the kept record in counts; with `readFromController` true, of a fresh one
  /// (QuickData first, and its errors). Without it, no traffic.
  std::int32_t Fx(bool readFromController = false) override;
  /// FY of the kept record in counts, as Fx.
  std::int32_t Fy(bool readFromController = false) override;
  /// FZ of the kept record in counts, as Fx.
  std::int32_t Fz(bool readFromController = false) override;
  /// TX of the kept record in counts, as Fx.
  std::int32_t Tx(bool readFromController = false) override;
  /// TY of the kept record in counts, as Fx.
  std::int32_t Ty(bool readFromController = false) override;
  /// TZ of the kept record in counts, as Fx.
  std::int32_t Tz(bool readFromController = false) override;
  /// Field 1 of the kept record (FX) as a gauge reading of 16 bits, as Fx; a value outside
  /// -32768..32767 fails with error 6 (overflow).
  std::int16_t G0(bool readFromController = false) override;
  /// Field 2 of the kept record (FY) as a gauge reading, as G0.
  std::int16_t G1(bool readFromController = false) override;
  /// Field 3 of the kept record (FZ) as a gauge reading, as G0.
  std::int16_t G2(bool readFromController = false) override;
  /// Field 4 of the kept record (TX) as a gauge reading, as G0.
  std::int16_t G3(bool readFromController = false) override;
  /// Field 5 of the kept record (TY) as a gauge reading, as G0.
  std::int16_t G4(bool readFromController = false) override;
  /// Field 6 of the kept record (TZ) as a gauge reading, as G0.
  std::int16_t G5(bool readFromController = false) override;
  /// The status code of the kept record (0: no trouble), as Fx.
  std::int16_t QueryErrorCode(bool readFromController = false) override;
  /// Field `index` of the kept record, as Fx: 0 the status code, 1..6 FX..TZ; any other index
  /// fails with error 9 (subscript out of range).
  std::int32_t SensorDataRecord(std::int16_t index, bool readFromController = false) override;
  ///@}

  /// @name Streams
  ///@{

  /// Starts the controller's continuous output of records: sends "QS" (after asking the
  /// line-feed setting once, which ReadStreaming needs). A waiting monitor report is raised
  /// first. Fails with 0x800409AD when the controller does not echo "QS".
  void StartStreaming() override;
  /// The next record of the stream, kept like QuickData's (Fx() and the others return its
  /// fields) and returned as received: the ASCII line with its terminator, or the binary
  /// bytes.
  ///
  /// Blocks until the record is in, at most the port's time-out; a record that arrives in
  /// pieces is put together. A line of another shape (a record cut by the start of the stream, one
  /// hit by noise) is dropped; a second one in a row fails with 0x800409B5, since the controller
  /// then sends another format than the object expects.
  /// Fails with 0x800409B0 without StartStreaming, 0x800409AD when no record comes, 0x800409AF
  /// for a wrong checksum, and with the controller's report (0x80040000 + 2470 + its code) when
  /// it reports a monitor condition or an error in the stream.
  std::string ReadStreaming() override;
  /// Stops the stream: sends "QR" and drops the records that were still on their way, up to its
  /// echo and the prompt after it, so that the next command finds the controller at its prompt.
  /// Fails with 0x800409AD when the echo or the prompt does not come within the time-out.
  void StopStreaming() override;
  ///@}

  /// @name Peaks
  /// The controller's smallest and largest value of each axis since the peaks were last
  /// cleared, while CollectPeaks is on.
  ///@{

  /// Peak `index` of the kept peaks: 1..6 the minima of FX..TZ, 7..12 the maxima; with
  /// `readFromController` true ReadPeakData first. Any other index fails with error 9.
  std::int32_t PeakFTData(std::int16_t index, bool readFromController = false) override;
  /// Reads the peaks from the controller: sends "QP" and keeps the values after "Min," and
  /// "Max,". Fails as SendCommand does, and with error 6 (overflow) for a value of more than
  /// 16 bits.
  void ReadPeakData() override;
  /// The minimum of FX, as PeakFTData(1, readFromController).
  std::int32_t MinFx(bool readFromController = false) override;
  /// The minimum of FY, as PeakFTData(2, readFromController).
  std::int32_t MinFy(bool readFromController = false) override;
  /// The minimum of FZ, as PeakFTData(3, readFromController).
  std::int32_t MinFz(bool readFromController = false) override;
  /// The minimum of TX, as PeakFTData(4, readFromController).
  std::int32_t MinTx(bool readFromController = false) override;
  /// The minimum of TY, as PeakFTData(5, readFromController).
  std::int32_t MinTy(bool readFromController = false) override;
  /// The minimum of TZ, as PeakFTData(6, readFromController).
  std::int32_t MinTz(bool readFromController = false) override;
  /// The maximum of FX, as PeakFTData(7, readFromController).
  std::int32_t MaxFx(bool readFromController = false) override;
  /// The maximum of FY, as PeakFTData(8, readFromController).
  std::int32_t MaxFy(bool readFromController = false) override;
  /// The maximum of FZ, as PeakFTData(9, readFromController).
  std::int32_t MaxFz(bool readFromController = false) override;
  /// The maximum of TX, as PeakFTData(10, readFromController).
  std::int32_t MaxTx(bool readFromController = false) override;
  /// The maximum of TY, as PeakFTData(11, readFromController).
  std::int32_t MaxTy(bool readFromController = false) override;
  /// The maximum of TZ, as PeakFTData(12, readFromController).
  std::int32_t MaxTz(bool readFromController = false) override;
  /// Sends "SC": clears the controller's peaks.
  void ClearPeaks() override;
  ///@}

  /// @name Communication and data settings
  /// Writes send one command line through SendCommand and fail as it does; the data format
  /// (DataMode, DataType, checkSum, EnableAxes) lasts until the next restart, which sets it as
  /// the start-up buffer says.
  ///@{

  /// The data mode records come in: 0 ASCII, 1 binary. Never read back from the controller: the
  /// value last sent (or set by the restart). No traffic.
  std::int16_t DataMode() const override;
  /// Sends "CDA" for 0 or "CDB" for 1. Another value fails with 0x800409AC "V is not a valid
  /// data mode" and sends nothing; no open port fails with 0x800409AE.
  void DataMode(std::int16_t value) override;
  /// The data type of records: 0 H (hexadecimal, all axes), 1 D (decimal, all axes), 2 R (the
  /// enabled axes). The value last sent; no traffic.
  std::int16_t DataType() const override;
  /// Sends "CDH", "CDD" or "CDR" for 0, 1 or 2; another value fails with 0x800409AC "V is not
  /// a valid data type" and sends nothing.
  void DataType(std::int16_t value) override;
  /// Whether binary records carry a checksum byte. The value last sent; no traffic.
  bool checkSum() const override;
  /// Sends "CDE" (checksums on) or "CDU" (off).
  void checkSum(bool value) override;
  /// Whether the analog output is on: asks "CA" once, then answers from the cache until the
  /// next restart.
  bool UseAnalog() override;
  /// Sends "CA1" or "CA0".
  void UseAnalog(bool value) override;
  /// The fast communication level (0: off): asks "CF" once, then answers from the cache.
  std::int16_t CommFastLevel() override;
  /// Sends "CF" and the level, e.g. "CF2".
  void CommFastLevel(std::int16_t value) override;
  /// Whether the controller sends a line feed after every carriage return: asks "CL" once, then
  /// answers from the cache.
  bool lfEnabled() override;
  /// Sends "CL1" or "CL0".
  void lfEnabled(bool value) override;
  /// Enables the axes whose names ("FX".."TZ", "FR", "TR", any case) occur in the text; the
  /// rest go off. Sends "CV" and the mask of the axes in hexadecimal.
  void EnableAxes(const std::string& axes) override;
  /// Whether the axis of that name ("FX".."TZ", "FR", "TR", any case) is enabled, as last sent;
  /// an unknown name is not. No traffic.
  bool IsEnabled(const std::string& axisName) const override;
  ///@}

  /// @name Versions and generation
  ///@{

  /// This library's own version, "major.minor.patch". No traffic.
  std::string version() const override;
  /// The controller's firmware version, as the banner of the last restart told it (5.2,
  /// 6.01); 0 before a restart. No traffic.
  double FirmwareVersion() const override;
  /// The controller's generation as the last restart told it: 1 a controller of firmware 6.0
  /// or later whose banner says "Loaded:" (a 16-bit matrix, wide record fields), 0 otherwise.
  /// No traffic.
  std::int16_t ControllerVersion() const override;
  /// The generation is the controller's to tell: writing only shows a message box saying it
  /// cannot be set, and changes nothing.
  void ControllerVersion(std::int16_t value) override;
  ///@}

  /// @name Processing settings, start-up buffer, monitoring
  /// Reads ask the controller once and then answer from the cache until the next restart; writes
  /// send one command line through SendCommand and fail as it does.
  ///@{

  /// Whether temperature compensation is on: asks "ST".
  bool TempComp() override;
  /// Sends "ST1" or "ST0".
  void TempComp(bool value) override;
  /// Whether the controller collects peaks: asks "SP".
  bool CollectPeaks() override;
  /// Sends "SP1" or "SP0"; the next read asks again.
  void CollectPeaks(bool value) override;
  /// Whether sensor monitoring (the monitor conditions) is on: asks "SM".
  bool SensorMonitoring() override;
  /// Sends "SM1" or "SM0". Switching monitoring off never raises: it also works while monitor
  /// reports flood the line, reading them away until the controller is quiet (bounded).
  void SensorMonitoring(bool value) override;
  /// The sample frequency: asks "SF".
  std::int16_t SampleFrequency() override;
  /// Sends "SF" and the value; the next read asks again, since the controller may round it.
  void SampleFrequency(std::int16_t value) override;
  /// The number of samples averaged (0: off): asks "SA".
  std::int16_t SensorAveraging() override;
  /// Sends "SA" and the value.
  void SensorAveraging(std::int16_t value) override;
  /// The filter clock setting: asks "FC".
  std::int16_t FilterClock() override;
  /// Sends "FC" and the value.
  void FilterClock(std::int16_t value) override;
  /// The commands the controller runs after every restart, separated by ";": asks "ZC".
  std::string StartUpBuffer() override;
  /// Sends "ZC0," and the text between double quotes; the next read asks again. Text holding a
  /// double quote or a carriage return, which would end the command line early, is refused
  /// with 0x800409AC before anything is sent.
  void StartUpBuffer(const std::string& value) override;
  /// Erases every monitor condition: sends "MD*", answers the controller's question with "Y"
  /// and reads up to its prompt. Fails with 0x800409AD when it does not answer.
  void EraseAllMonitorConditions() override;
  ///@}

  /// @name Tool frames and memory
  ///@{

  /// The active tool frame: asks "TF" once, then answers from the cache. Fails with error 5
  /// for a reply without a frame number.
  std::int16_t ActiveFrame() override;
  /// Selects tool frame `value` ("TF" and the number; nothing is sent when it is the cached
  /// one) and reads the frame's calibration information, as Reset does (and fails as it
  /// does). The frame's name, transform and matrix are asked again when next wanted.
  void ActiveFrame(std::int16_t value) override;
  /// The name of the active tool frame: asks "TF" once, then answers from the cache.
  std::string FrameName() override;
  /// Sends "TD" and the number: deletes a tool frame until the next restart (StoreRunMemory
  /// keeps the deletion).
  void DeleteToolFrame(std::int16_t index) override;
  /// Sends "RS": stores the run-time memory (settings, tool frames) in the permanent memory,
  /// which every restart loads. Waits up to 0.6 s for the answer.
  void StoreRunMemory() override;
  /// Sends "RL": loads the permanent memory into the run-time memory.
  void LoadPermanentMemory() override;
  ///@}

  /// @name Tool frame transforms
  ///@{

  /// The active frame's transform into the first six elements of `transData`: translations X,
  /// Y, Z in the calibration's distance unit, then rotations X, Y, Z in degrees. The raw
  /// transform is asked once ("TF") and cached; each call converts it with the calibration
  /// information. Fewer than six elements fail with error 9 after it was read.
  void ToolFrameData(std::span<double> transData) override;
  /// Creates tool frame `index` named `name`, moved by the translations (in the calibration's
  /// distance unit) and turned by the rotations (in degrees): sends "TC" with the frame's line,
  /// copies the active frame's calibration information to the new frame (as SetCalibrationInfo
  /// stores it) and stores the run-time memory ("RS").
  ///
  /// Needs the restart that told the generation (0x800409BA otherwise). A name holding a comma
  /// or a control character, which would change the command line, is refused with 0x800409AC
  /// before anything is sent; the store fails as SetCalibrationInfo does.
  void CreateToolTransform(std::int16_t index, const std::string& name, double transX,
                           double transY, double transZ, double rotX, double rotY,
                           double rotZ) override;
  ///@}

  /// @name Restart
  ///@{

  /// Restarts the controller (Ctrl-W) and brings this object into line with it; returns the
  /// banner and the start-up output as received.
  ///
  /// Forgets every cached setting, reads the banner for the firmware version and generation,
  /// reads what the start-up buffer prints (stopping a stream it starts) and applies its data
  /// format commands to the settings, and reads the calibration information of the active tool
  /// frame. Blocks for the restart: a second or two of the protocol's pauses, and the banner.
  ///
  /// While RestoreMemory is true, corrupted memory is repaired with the user's help (a message
  /// box, the choice of encoding, a calibration file to download through the user interface),
  /// and corrupt microcode (only the boot loader answers) by a microcode update from a file the
  /// user chooses. Fails with 0x800409AD "Controller is off or is not responding" when nothing
  /// answers, 0x800409B4 on corrupted memory with RestoreMemory false, 0x800409B2 "Microcode is
  /// corrupt" when no microcode file is given, and 0x800409B1 when the calibration information
  /// cannot be read.
  std::string Reset() override;
  ///@}

  /// @name Calibration information
  /// The calibration information of the active tool frame, read once (at the restart, or when a
  /// frame is selected) and then answered from the cache. On firmware 6.0 and later the record
  /// is asked with "DX" and "TT", on older firmware read byte by byte through the memory editor
  /// ("ED"); the rated loads come from the "DS" dump. A record that cannot be read fails with
  /// 0x800409B1.
  ///@{

  /// Counts per force unit: what the force counts of a record are divided by.
  double CountsPerForce() override;
  /// Counts per torque unit: what the torque counts of a record are divided by.
  double CountsPerTorque() override;
  /// The rated force, in the force unit.
  std::int16_t MaxForce() override;
  /// The rated torque, in the torque unit.
  std::int16_t MaxTorque() override;
  /// The transducer's serial number.
  std::string SerialNumber() override;
  /// The force unit ("N", "lbf").
  std::string ForceUnits() override;
  /// The torque unit ("N-m", "lbf-in").
  std::string TorqueUnits() override;
  /// The distance unit ("m", "in").
  std::string DistanceUnits() override;
  ///@}

  /// @name Calibration readback
  ///@{

  /// Entry `row` (0..5: FX..TZ), `col` (0..7: the gauge) of the active frame's calibration
  /// matrix. The matrix is read once from the controller's dumps (the unlock code in lower
  /// case, "DS" or "ds" for its scale, "QC" for the values) and then answered from the cache;
  /// outside those ranges error 9.
  double calibrationMatrix(std::int16_t row, std::int16_t col) override;
  /// The transducer's thermistor reading, asked every time: switches monitoring off, selects the
  /// raw gauge channels ("dgn, 8", "dgo, 0") and decimal ASCII records, reads one ("qr"), and
  /// puts everything back as it was, also when the reading fails. Fails with error 13 for a
  /// reading that is not a number.
  std::int16_t thermistorValue() override;
  ///@}

  /// @name Storing calibration information
  /// Both store a calibration information record for the active tool frame and need the
  /// restart that told the generation: without one they fail with 0x800409BA before anything
  /// is sent. On firmware 6.0 and later the record is one command line and "RS"; on older
  /// firmware it is written byte by byte through the memory editor (about 20 s on a real line,
  /// with the progress view), and a controller that stops answering there ends the store with
  /// 0x800409BA, naming the byte. Values the record cannot hold are refused before anything is
  /// sent: values given with 0x800409AC, a file's with error 5 or 9.
  ///@{

  /// Stores the calibration information of a calibration file (its units, counts per unit and
  /// serial number). Fails with the file's errors (CalvexWriter::Load) too.
  void SetCalvex(const std::string& fileName) override;
  /// Stores the values given: the force and distance units (the torque unit is the force unit,
  /// "-", the distance unit), counts per force and per torque unit, and the serial number.
  /// Firmware 6.0 and later keeps the serial number a download set.
  void SetCalibrationInfo(const std::string& forceUnit, const std::string& distanceUnit,
                          double forceCounts, double torqueCounts,
                          const std::string& serial) override;
  ///@}

  /// @name Calibration transfer
  ///@{

  /// Downloads a calibration file into tool frame `toolFrame` (-1: the frame the file names),
  /// stores its calibration information, restarts the controller and verifies the result.
  ///
  /// Sends a 16-bit matrix when the controller takes one and the file's DefaultResolution is not
  /// 12, a matrix of 16-bit integers otherwise. The file is read and checked first: a file the
  /// controller cannot take (a matrix that does not scale, a value the controller cannot store)
  /// is refused with 0x800409B6 before anything is sent. Then monitoring goes off, records go to
  /// ASCII, and the transfer runs with the progress view: the preamble ("CD A", "DGN,6", the
  /// unlock code, "DT" or "DF"), every matrix entry as echoed and acknowledged bytes, the
  /// settings lines, "RS". Blocks for about a minute of the protocol's pauses (0.3 s per matrix
  /// entry and per setting).
  ///
  /// A transfer or a verification that fails raises nothing: it shows a message box, and
  /// LastCalibrationResult tells what happened. Raises for what stops it before or around the
  /// transfer: the file's errors, no generation known (0x800409BA), a controller that does not
  /// answer, a device gone.
  void DownloadMatrix(const std::string& fileName, std::int16_t toolFrame = -1) override;
  /// As DownloadMatrix, with a matrix of 16-bit integers whatever the controller and the file
  /// allow.
  void Download12BitMatrix(const std::string& fileName, std::int16_t toolFrame = -1) override;
  /// As DownloadMatrix, with a 16-bit matrix (single-precision entries) whatever the file says;
  /// a controller before 6.0 refuses it with 0x800409B3 before anything is sent.
  void Download16BitMatrix(const std::string& fileName, std::int16_t toolFrame = -1) override;
  /// Whether the controller takes a 16-bit matrix (firmware 6.0 and later), as the last
  /// restart told it. No traffic.
  bool Supports16BitMatrix() const override;
  /// Compares what the controller holds with a calibration file; true when every value matches.
  ///
  /// Reads the controller's dumps (the unlock code in lower case, "DS", "dg", "dd", "tf", "qc")
  /// with the progress view and compares each value the file gives with what they show. The first
  /// value that differs is shown in a message box and kept in LastCalibrationResult; a mismatch
  /// raises nothing. Fails with the file's errors, and when the controller does not answer.
  bool VerifyCalibration(const std::string& fileName) override;
  /// What the last download or verification of this object came to. No traffic.
  const CalibrationResult& LastCalibrationResult() const;
  ///@}

  /// @name Microcode
  ///@{

  /// Replaces the controller's microcode with an S-record file.
  ///
  /// Reads and checks the whole file and lays out its blocks first (error 1 "Checksum in file
  /// failed." with the line, error 9 for a file without data, 0x800409B7 for data outside the
  /// controller's memory), then asks the user to confirm (a Yes/No message box). Answered Yes, it
  /// sends the unlock code and "FU", writes each 4096-byte block with an "FW" line whose every
  /// character is echoed, and reads each back with "FR", with the progress view and the upload
  /// log (brellix/UploadLogFolder.h), which it must be able to create before it sends anything
  /// (0x800409B9). Blocks for seconds per block (3 s of pauses each, and the echoes).
  ///
  /// Returns true, also when the user declined or a block did not read back equal:
  /// LastFlashResult tells what happened. Fails with 0x800409B7 when a line's echoes go wrong
  /// twice and 0x800409B8 when the controller falls silent or will not stop sending.
  bool FlashMicrocode(const std::string& fileName) override;
  /// What the last microcode update of this object did. No traffic.
  const FlashResult& LastFlashResult() const;
  ///@}

  /// Asks the long write running on this controller (a store of calibration information, a
  /// download, a verification, a microcode update) to stop at its next point where the
  /// controller is left consistent: a record being written is abandoned and the memory editor
  /// left, a download leaves the controller's download mode, an update ends after the block being
  /// written with its upload log in place. The write then fails with 0x800409BC (2492), whose
  /// detail says what the controller holds and so what brings it back. A request made while no
  /// long write runs stops the next one before it sends anything. Safe to call from a signal
  /// handler or from another thread while the write runs; it sends nothing itself and does not
  /// block.
  void Interrupt() noexcept;

  /// @name Collaborators
  ///@{

  /// The object's serial port, for hosts that want to reach it (a trace, a count of bytes).
  SerialPort& Port();
  /// The object's clock, on which the protocol's pauses are measured.
  Clock& TheClock();
  /// The user interface the object shows its questions, file choices and progress on.
  UserInterface& Ui();
  /// Hands the questions, file choices and progress of later members to another user interface
  /// (a host that shows them itself); null stands for the headless one.
  void Ui(std::shared_ptr<UserInterface> value);
  ///@}

 private:
  std::unique_ptr<ControllerImpl> impl;
  // The library's own tests reach the state through these (link/ControllerImpl.h).
  friend ControllerImpl& ImplOf(Controller& controller) noexcept;
  friend const ControllerImpl& ImplOf(const Controller& controller) noexcept;
};

}  // namespace brellix
