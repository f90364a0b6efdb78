// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "brellix/TracingPort.h"

#include <algorithm>

#include "brellix/UnlockCode.h"
#include "link/UnlockMask.h"

namespace brellix {
namespace {

// The length of the longest end of `text` that is a proper beginning of `code`.
std::size_t OpenPrefix(std::string_view text, std::string_view code) {
  // One less than the code's length, because a complete code has been masked before this is asked.
  std::size_t longest = std::min(text.size(), code.empty() ? 0 : code.size() - 1);
  // Longest first: with a code "ABAC" and a text ending in "ABA", settling for the last "A" would
  // let the first two characters out too early.
  for (std::size_t k = longest; k > 0; --k) {
    if (UnlockCodeAt(text, text.size() - k, code.substr(0, k))) return k;
  }
  return 0;
}

}  // namespace

// Returns what can be shown by now. With a code "ABAC", "xAB" gives "x" and holds "AB"; a
// following "AC" completes the code and is masked, while a "Q" releases "ABQ".
std::string TracingPort::Mask::Pass(std::string_view bytes) {
  const std::string code = UnlockCode();
  std::string out = MaskUnlockCode(held_ + std::string(bytes));
  held_.clear();
  // Only what follows the last masked code can begin another one.
  const std::string_view masked = kMaskedUnlockCode;
  std::size_t lastMask = out.rfind(masked);
  std::size_t tailStart = lastMask == std::string::npos ? 0 : lastMask + masked.size();
  std::size_t keep = OpenPrefix(std::string_view(out).substr(tailStart), code);
  held_ = out.substr(out.size() - keep);
  out.resize(out.size() - keep);
  return out;
}

// Leaves nothing held, so the destructor's flush after a Close reports nothing twice.
std::string TracingPort::Mask::Flush() {
  std::string out;
  out.swap(held_);
  return out;
}

TracingPort::TracingPort(std::unique_ptr<SerialPort> inner, std::shared_ptr<TraceSink> sink,
                         std::shared_ptr<Clock> clock)
    : inner_(std::move(inner)), sink_(std::move(sink)), clock_(std::move(clock)) {}

TracingPort::~TracingPort() {
  try {
    FlushHeld();
  } catch (...) {
    // A sink that fails on the way out has nowhere left to report to.
  }
}

void TracingPort::Report(TraceDirection direction, std::string_view bytes) {
  // Separate masks keep a code whole when bytes of the other direction come between its parts.
  Mask& mask = direction == TraceDirection::kSent ? sent_ : received_;
  std::string shown = mask.Pass(bytes);
  // Empty when all the bytes were held back; they later carry the time of their release.
  if (!shown.empty()) sink_->Traffic(direction, clock_->Now(), shown);
}

void TracingPort::FlushHeld() {
  std::string sent = sent_.Flush();
  if (!sent.empty()) sink_->Traffic(TraceDirection::kSent, clock_->Now(), sent);
  std::string received = received_.Flush();
  if (!received.empty()) sink_->Traffic(TraceDirection::kReceived, clock_->Now(), received);
}

std::int32_t TracingPort::Open(const std::string& name, const std::string& options) {
  std::int32_t result = inner_->Open(name, options);
  std::string text = "open " + name;
  if (!options.empty()) text += " " + options;
  text += result == 1 ? " -> opened" : result == 2 ? " -> opened, in use elsewhere" : " -> failed";
  sink_->Event(clock_->Now(), text);
  return result;
}

void TracingPort::Close() {
  // Comes first so that the last bytes stand before "close" in the trace.
  FlushHeld();
  inner_->Close();
  sink_->Event(clock_->Now(), "close");
}

void TracingPort::PrepareOpen(std::int32_t value) {
  inner_->PrepareOpen(value);
}

void TracingPort::SetBufferSizes(std::int32_t input, std::int32_t output) {
  inner_->SetBufferSizes(input, output);
}

void TracingPort::SetTimeout(std::int32_t milliseconds) {
  inner_->SetTimeout(milliseconds);
}

void TracingPort::SetInputMode(std::int32_t mode) {
  inner_->SetInputMode(mode);
}

void TracingPort::WriteString(const std::string& text) {
  inner_->WriteString(text);
  if (!text.empty()) Report(TraceDirection::kSent, text);
}

std::int32_t TracingPort::WriteChars(const std::string& text, std::int32_t count) {
  std::int32_t result = inner_->WriteChars(text, count);
  // Reports no more than the text holds: a count of 10 with 4 characters gives 4. A negative count
  // is caught before the cast would make it huge.
  std::size_t length = count <= 0 ? 0 : std::min(text.size(), static_cast<std::size_t>(count));
  if (result != 0 && length > 0)
    Report(TraceDirection::kSent, std::string_view(text).substr(0, length));
  return result;
}

void TracingPort::WriteByte(std::int32_t code) {
  inner_->WriteByte(code);
  Report(TraceDirection::kSent, std::string(1, static_cast<char>(code & 0xFF)));
}

std::int32_t TracingPort::InputCount() {
  // Waiting bytes are not reported here but when they are read, so each appears once.
  return inner_->InputCount();
}

std::int32_t TracingPort::WaitForInput(std::int32_t count, double seconds, Clock& clock) {
  return inner_->WaitForInput(count, seconds, clock);
}

std::int32_t TracingPort::ReadThrough(std::string& into, std::string_view stops,
                                      std::size_t limit) {
  // The caller's string may already hold text, and only what is added behind it was received now.
  const std::size_t before = into.size();
  auto report = [&] {
    if (into.size() > before) {
      Report(TraceDirection::kReceived, std::string_view(into).substr(before));
    }
  };
  std::int32_t last = -1;
  try {
    last = inner_->ReadThrough(into, stops, limit);
  } catch (...) {
    // What came before the line failed (a device that has gone) was received all the same.
    report();
    throw;
  }
  // Reported even when the result is -1, since characters may have come before the time-out.
  report();
  return last;
}

std::string TracingPort::Read(std::int32_t count) {
  std::string got = inner_->Read(count);
  if (!got.empty()) Report(TraceDirection::kReceived, got);
  return got;
}

std::int32_t TracingPort::ReadByte() {
  std::int32_t code = inner_->ReadByte();
  // Zero is a received byte like any other; only a negative code means that none came.
  if (code >= 0) Report(TraceDirection::kReceived, std::string(1, static_cast<char>(code & 0xFF)));
  return code;
}

void TracingPort::PurgeBuffers(std::int32_t flags) {
  // Bytes from before the purge are shown ahead of its event and cannot join later ones into a
  // code.
  FlushHeld();
  inner_->PurgeBuffers(flags);
  sink_->Event(clock_->Now(), "purge");
}

}  // namespace brellix
