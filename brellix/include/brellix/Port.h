// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <memory>
#include <string>

#include "brellix/Clock.h"
#include "brellix/PortBackend.h"
#include "brellix/SerialPort.h"

namespace brellix {

/// The serial port a Controller owns, which picks a backend by the form of the name it opens:
///
/// - `sim:...`: the scheme "sim", registered by programs that link the simulator;
/// - `tcp://host:port`: the scheme "tcp", a serial device server speaking raw TCP;
/// - anything else: a serial device or pseudo-terminal (termios on Linux, a COM port on
///   Windows).
///
/// Input is buffered inside the port, so reading a reply one character at a time costs a
/// system call per arriving burst, not per character. Once the backend says its device has
/// gone (its WaitForInput answers false), every write, every read that needs more than the port
/// holds, and every count with nothing held, fails at once with automation::Error 0x800409BB,
/// which names the port, instead of waiting out its time-out as a silent line would; Close and
/// a new Open start afresh.
class BRELLIX_API Port : public SerialPort {
 public:
  /// A closed port whose waits are measured on `clock`.
  explicit Port(std::shared_ptr<Clock> clock = RealClock());
  /// Closes the port if it is open.
  ~Port() override;
  Port(const Port&) = delete;             ///< Not copied: it owns its line.
  Port& operator=(const Port&) = delete;  ///< Not assigned: it owns its line.

  /// Makes names "scheme:..." open through `factory`, for every Port of the process; replaces an
  /// earlier registration of the scheme. Register before ports open, from one thread.
  static void RegisterBackend(const std::string& scheme, BackendFactory factory);

  std::int32_t Open(const std::string& name, const std::string& options) override;
  void Close() override;
  void PrepareOpen(std::int32_t value) override;
  void SetBufferSizes(std::int32_t input, std::int32_t output) override;
  void SetTimeout(std::int32_t milliseconds) override;
  void SetInputMode(std::int32_t mode) override;
  void WriteString(const std::string& text) override;
  std::int32_t WriteChars(const std::string& text, std::int32_t count) override;
  void WriteByte(std::int32_t code) override;
  std::int32_t InputCount() override;
  std::string Read(std::int32_t count) override;
  std::int32_t ReadByte() override;
  void PurgeBuffers(std::int32_t flags) override;
  /// Blocks on the line (in the backend's wait) until the input has come or the time is up;
  /// the time is the port's own clock, which is the one its Controller was given.
  std::int32_t WaitForInput(std::int32_t count, double seconds, Clock& clock) override;
  std::int32_t ReadThrough(std::string& into, std::string_view stops, std::size_t limit) override;

  /// Whether a backend is open.
  bool IsOpen() const { return backend_ != nullptr; }
  /// The read time-out in milliseconds, as last set (350 until then).
  int TimeoutMilliseconds() const { return timeoutMs_; }

 private:
  // Waits up to `seconds` until `wanted` bytes are buffered; true when they are.
  bool FillTo(std::size_t wanted, double seconds);
  bool Fill(double deadline);
  // Appends what the backend has, after dropping what was read already; returns the count.
  std::size_t TakeArrived();
  std::size_t Buffered() const { return input_.size() - inputHead_; }

  std::shared_ptr<Clock> clock_;
  std::unique_ptr<PortBackend> backend_;
  std::string input_;
  std::size_t inputHead_ = 0;
  int timeoutMs_ = 350;
};

}  // namespace brellix
