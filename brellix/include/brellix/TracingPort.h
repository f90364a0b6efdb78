// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <memory>
#include <string>

#include "brellix/Clock.h"
#include "brellix/Export.h"
#include "brellix/SerialPort.h"
#include "brellix/TraceSink.h"

namespace brellix {

/// A SerialPort that forwards every operation to another one and reports the traffic to a
/// TraceSink. A Controller built over it is traced without knowing:
///
///     Controller c(std::make_unique<TracingPort>(std::make_unique<Port>(clock), sink, clock),
///                  clock, ui);
///
/// The unlock code (UnlockCode(), any letter case) never reaches the sink: it is reported as
/// "**********". A port that reads one character at a time delivers the code in pieces, so
/// bytes that could be the start of it are held back until the next read shows whether they
/// are; bytes still held back are reported when the port is purged, closed or destroyed.
class BRELLIX_API TracingPort : public SerialPort {
 public:
  /// Traces `inner`, reporting to `sink` with the times of `clock`.
  TracingPort(std::unique_ptr<SerialPort> inner, std::shared_ptr<TraceSink> sink,
              std::shared_ptr<Clock> clock);
  /// Reports the bytes still held back, then releases the inner port.
  ~TracingPort() override;
  TracingPort(const TracingPort&) = delete;             ///< Not copied: it owns its port.
  TracingPort& operator=(const TracingPort&) = delete;  ///< Not assigned: it owns its port.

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
  /// Waits on the inner port; waiting moves no bytes, so nothing is reported.
  std::int32_t WaitForInput(std::int32_t count, double seconds, Clock& clock) override;
  std::int32_t ReadThrough(std::string& into, std::string_view stops, std::size_t limit) override;

 private:
  // Replaces the unlock code in one direction's traffic, carrying a possible beginning of it
  // from one report to the next.
  class Mask {
   public:
    std::string Pass(std::string_view bytes);
    std::string Flush();

   private:
    std::string held_;
  };

  void Report(TraceDirection direction, std::string_view bytes);
  void FlushHeld();

  std::unique_ptr<SerialPort> inner_;
  std::shared_ptr<TraceSink> sink_;
  std::shared_ptr<Clock> clock_;
  Mask sent_;
  Mask received_;
};

}  // namespace brellix
