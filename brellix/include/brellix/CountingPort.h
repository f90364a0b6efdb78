// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <memory>

#include "brellix/SerialPort.h"

namespace brellix {

/// Forwards every operation to another port and counts the bytes the Controller took from the
/// line, and those it sent. A host that streams compares what each record read consumed with
/// the record it got: the difference is what the Controller skipped to find its way back into
/// the stream, records lost on the line. The dashboard restarts a controller after a microcode
/// update only if the update sent something. Header-only: it adds nothing to the library's
/// exported interface.
class CountingPort : public SerialPort {
 public:
  /// Counts what is read through `inner`.
  explicit CountingPort(std::unique_ptr<SerialPort> inner) : inner_(std::move(inner)) {}

  /// The bytes read so far. Read on the thread that uses the port.
  std::uint64_t Received() const { return received_; }
  /// The bytes written so far. Read on the thread that uses the port.
  std::uint64_t Sent() const { return sent_; }

  std::int32_t Open(const std::string& name, const std::string& options) override {
    return inner_->Open(name, options);
  }
  void Close() override { inner_->Close(); }
  void PrepareOpen(std::int32_t value) override { inner_->PrepareOpen(value); }
  void SetBufferSizes(std::int32_t input, std::int32_t output) override {
    inner_->SetBufferSizes(input, output);
  }
  void SetTimeout(std::int32_t milliseconds) override { inner_->SetTimeout(milliseconds); }
  void SetInputMode(std::int32_t mode) override { inner_->SetInputMode(mode); }
  void WriteString(const std::string& text) override {
    inner_->WriteString(text);
    sent_ += text.size();
  }
  std::int32_t WriteChars(const std::string& text, std::int32_t count) override {
    std::int32_t written = inner_->WriteChars(text, count);
    if (written > 0) sent_ += static_cast<std::uint64_t>(written);
    return written;
  }
  void WriteByte(std::int32_t code) override {
    inner_->WriteByte(code);
    ++sent_;
  }
  std::int32_t InputCount() override { return inner_->InputCount(); }
  std::string Read(std::int32_t count) override {
    std::string got = inner_->Read(count);
    received_ += got.size();
    return got;
  }
  std::int32_t ReadByte() override {
    const std::int32_t code = inner_->ReadByte();
    if (code >= 0) ++received_;
    return code;
  }
  void PurgeBuffers(std::int32_t flags) override { inner_->PurgeBuffers(flags); }
  std::int32_t WaitForInput(std::int32_t count, double seconds, Clock& clock) override {
    return inner_->WaitForInput(count, seconds, clock);
  }
  std::int32_t ReadThrough(std::string& into, std::string_view stops, std::size_t limit) override {
    const std::size_t before = into.size();
    const std::int32_t last = inner_->ReadThrough(into, stops, limit);
    received_ += into.size() - before;
    return last;
  }

 private:
  std::unique_ptr<SerialPort> inner_;
  std::uint64_t received_ = 0;
  std::uint64_t sent_ = 0;
};

}  // namespace brellix
