#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "brellix/Clock.h"
#include "brellix/Export.h"
#include "brellix/SerialPort.h"
#include "brellix/UserInterface.h"

namespace brellix {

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
  void StopStreaming();

  // ---- Communication and data settings (config/DataSettings.cpp) ----

  // ---- Versions and generation (config/Versions.cpp) ----

  // ---- Processing settings, start-up buffer, monitoring (config/ProcessingSettings.cpp) ----

  // ---- Tool frames and memory (config/ToolFrames.cpp) ----

  // ---- Reset (config/Reset.cpp) ----
  std::string Reset();

  // ---- Calibration information (config/CalibrationInfo.cpp) ----

  // The collaborators, for hosts that want to reach them.
  SerialPort& Port() { return *port; }
  Clock& TheClock() { return *clock; }
  UserInterface& Ui() { return *ui; }

 private:
  // Tests read the object's state through this.
  friend struct ControllerInspector;

  // ---- link ----
  void EnsurePortOpen() const;
  void InitDefaults();
  // Forget the cached settings of each subsystem (part of InitDefaults).
  void ForgetDataSettings();
  void ForgetConfiguration();
  void HandlePendingInput();
  std::string SendCommandOnce(const std::string& command, double timeOut, int resendsLeft);
  int16_t ParseErrorCode(const std::string& text) const;

  std::unique_ptr<SerialPort> port;
  std::shared_ptr<Clock> clock;
  std::shared_ptr<UserInterface> ui;

  bool portOpen = false;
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

  // ---- data fields ----

  // ---- config fields ----
};

}  // namespace brellix
