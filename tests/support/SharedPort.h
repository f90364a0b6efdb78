// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

#include "brellix/SerialPort.h"

namespace brellix::testing {

// A port that passes everything to another one and keeps what was written. Open leaves the
// other port as it is, so a second Controller can talk to the same simulated controller with a
// cache of its own.
class SharedPort : public SerialPort {
 public:
  SharedPort(SerialPort& target, bool opens) : target_(target), opens_(opens) {}

  const std::string& Written() const { return written_; }

  std::int32_t Open(const std::string& name, const std::string& options) override {
    return opens_ ? target_.Open(name, options) : 1;
  }
  void Close() override {
    if (opens_) target_.Close();
  }
  void PrepareOpen(std::int32_t v) override {
    if (opens_) target_.PrepareOpen(v);
  }
  void SetBufferSizes(std::int32_t i, std::int32_t o) override { target_.SetBufferSizes(i, o); }
  void SetTimeout(std::int32_t ms) override { target_.SetTimeout(ms); }
  void SetInputMode(std::int32_t mode) override { target_.SetInputMode(mode); }
  void WriteString(const std::string& text) override {
    written_ += text;
    target_.WriteString(text);
  }
  std::int32_t WriteChars(const std::string& text, std::int32_t count) override {
    written_ += text.substr(0, static_cast<std::size_t>(count));
    return target_.WriteChars(text, count);
  }
  void WriteByte(std::int32_t code) override {
    written_ += static_cast<char>(code);
    target_.WriteByte(code);
  }
  std::int32_t InputCount() override { return target_.InputCount(); }
  std::string Read(std::int32_t count) override { return target_.Read(count); }
  std::int32_t ReadByte() override { return target_.ReadByte(); }
  void PurgeBuffers(std::int32_t flags) override { target_.PurgeBuffers(flags); }
  std::int32_t WaitForInput(std::int32_t count, double seconds, Clock& clock) override {
    return target_.WaitForInput(count, seconds, clock);
  }
  std::int32_t ReadThrough(std::string& into, std::string_view stops, std::size_t limit) override {
    return target_.ReadThrough(into, stops, limit);
  }

 private:
  SerialPort& target_;
  bool opens_;
  std::string written_;
};

}  // namespace brellix::testing
