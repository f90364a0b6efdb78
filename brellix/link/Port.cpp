// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "brellix/Port.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "link/Backends.h"
#include "link/Errors.h"
#include "link/OpenFailure.h"
#include "link/OpenLine.h"

namespace brellix {
namespace {

constexpr int kDefaultTimeoutMs = 350;
// The most SetBufferSizes reserves up front; the buffer still grows past it when it must.
constexpr std::size_t kMaxReserve = 1024 * 1024;

class BackendRegistry {
 public:
  BackendRegistry() {
    factories_["tcp"] = [](const std::string& name, const std::string& options,
                           const std::shared_ptr<Clock>&) { return link::OpenTcp(name, options); };
  }

  void Register(const std::string& scheme, BackendFactory factory) {
    std::lock_guard lock(mutex_);
    factories_[scheme] = std::move(factory);
  }

  std::optional<BackendFactory> Find(const std::string& scheme) {
    std::lock_guard lock(mutex_);
    auto it = factories_.find(scheme);
    if (it == factories_.end() || !it->second) return std::nullopt;
    return it->second;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, BackendFactory> factories_;
};

BackendRegistry& Registry() {
  static BackendRegistry registry;
  return registry;
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// "COM7:": a COM port named the way DOS named devices, with a colon at the end. It is the device
// COM7, not a scheme.
bool IsComDeviceName(const std::string& name) {
  if (name.size() < 5 || name.back() != ':') return false;
  if ((name[0] != 'C' && name[0] != 'c') || (name[1] != 'O' && name[1] != 'o') ||
      (name[2] != 'M' && name[2] != 'm')) {
    return false;
  }
  for (std::size_t i = 3; i + 1 < name.size(); ++i) {
    if (!IsAsciiDigit(name[i])) return false;
  }
  return true;
}

// The scheme of "scheme:...": a letter, then letters, digits, '+', '-' or '.'. A device path
// ("/dev/ttyUSB0", "ttyS0", "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1") has none, nor has
// a COM port written "COM7:".
std::optional<std::string> SchemeOf(const std::string& name) {
  if (IsComDeviceName(name)) return std::nullopt;
  auto colon = name.find(':');
  if (colon == std::string::npos || colon == 0 || !IsAsciiLetter(name[0])) return std::nullopt;
  for (std::size_t i = 1; i < colon; ++i) {
    char c = name[i];
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.')
      return std::nullopt;
  }
  return name.substr(0, colon);
}

// Empties `buffer`, whose unread part starts at `head`, once all of it has been read. What was
// read before the unread part goes when more input is appended (Port::TakeArrived), when the
// unread part is usually short: moving it then costs little, where moving it while a reader
// works through a long burst would cost a copy of the burst.
void DropRead(std::string& buffer, std::size_t& head) {
  if (head == buffer.size()) {
    buffer.clear();
    head = 0;
  }
}

// Where the first of `stops` (one or two characters, say) stands in `text`: a memchr for each
// stop, each one only up to where an earlier stop was found. A look through the stops for every
// character costs several times that on a line of a record's length.
std::size_t FirstOf(std::string_view text, std::string_view stops) {
  std::size_t end = text.size();
  bool found = false;
  for (char stop : stops) {
    const void* at = std::memchr(text.data(), stop, end);
    if (at != nullptr) {
      end = static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
      found = true;
    }
  }
  return found ? end : std::string_view::npos;
}

// The line a port opened, around the backend of its name (Port::Open).
link::OpenLine& LineOf(const std::unique_ptr<PortBackend>& backend) {
  return static_cast<link::OpenLine&>(*backend);
}

[[noreturn]] void ThrowGone(const link::OpenLine& line) {
  throw errors::DeviceGone(line.Name(), line.GoneReason());
}

// Sends `bytes`; false when they did not go while the device is still there (a line that takes
// nothing within the write limit). A write to a device that has gone fails with the error that
// says so: the wait without waiting asks the backend whether anything can arrive any more.
bool Send(const std::unique_ptr<PortBackend>& backend, std::string_view bytes) {
  link::OpenLine& line = LineOf(backend);
  if (line.Write(bytes)) return true;
  if (!line.WaitForInput(0)) ThrowGone(line);
  return false;
}

// Takes up to `count` bytes from the unread part of `buffer`, which starts at `head`.
std::string TakeFront(std::string& buffer, std::size_t& head, std::size_t count) {
  auto taken = std::min(count, buffer.size() - head);
  std::string bytes = buffer.substr(head, taken);
  head += taken;
  DropRead(buffer, head);
  return bytes;
}

}  // namespace

Port::Port(std::shared_ptr<Clock> clock) : clock_(clock ? std::move(clock) : RealClock()) {}

Port::~Port() = default;

void Port::RegisterBackend(const std::string& scheme, BackendFactory factory) {
  Registry().Register(scheme, std::move(factory));
}

std::int32_t Port::Open(const std::string& name, const std::string& options) {
  Close();
  link::NoteOpenFailure({});
  BackendOpenResult opened;
  if (auto scheme = SchemeOf(name)) {
    auto factory = Registry().Find(*scheme);
    if (!factory) {
      link::NoteOpenFailure("No transport serves \"" + *scheme +
                            ":\" names here (sim: is there only in programs that link the "
                            "simulated controller).");
      return 0;
    }
    opened = (*factory)(name, options, clock_);
  } else {
    opened =
        link::OpenDevice(IsComDeviceName(name) ? name.substr(0, name.size() - 1) : name, options);
  }
  if (opened.result == 1 && opened.backend) {
    backend_ = std::make_unique<link::OpenLine>(std::move(opened.backend), name);
    return 1;
  }
  // Any other answer leaves the port closed, whatever the backend handed over.
  link::NoteOpenFailure(std::move(opened.reason));
  return opened.result == 1 ? 0 : opened.result;
}

void Port::Close() {
  backend_.reset();
  input_.clear();
  inputHead_ = 0;
}

// Nothing to prepare: Open does all of it.
void Port::PrepareOpen(std::int32_t) {}

void Port::SetBufferSizes(std::int32_t input, std::int32_t) {
  // The drivers keep their own queue sizes; this only sizes the port's read buffer up front.
  if (input > 0) input_.reserve(std::min(static_cast<std::size_t>(input), kMaxReserve));
}

void Port::SetTimeout(std::int32_t milliseconds) {
  timeoutMs_ = milliseconds > 0 ? milliseconds : kDefaultTimeoutMs;
}

// Every byte passes unchanged in any mode, so there is only one.
void Port::SetInputMode(std::int32_t) {}

void Port::WriteString(const std::string& text) {
  if (backend_) Send(backend_, text);
}

std::int32_t Port::WriteChars(const std::string& text, std::int32_t count) {
  if (!backend_ || count < 0) return 0;
  auto size = std::min(static_cast<std::size_t>(count), text.size());
  return Send(backend_, std::string_view(text).substr(0, size)) ? 1 : 0;
}

void Port::WriteByte(std::int32_t code) {
  if (!backend_) return;
  char byte = static_cast<char>(static_cast<unsigned char>(code & 0xFF));
  Send(backend_, std::string_view(&byte, 1));
}

namespace {

std::int32_t AsCount(std::size_t buffered) {
  return static_cast<std::int32_t>(
      std::min<std::size_t>(buffered, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int32_t Port::InputCount() {
  if (!backend_) return 0;
  // Nothing buffered and nothing in the driver is the usual answer before a request; the
  // driver's count tells it without a read that finds nothing.
  std::optional<std::size_t> waiting;
  if (Buffered() == 0) {
    waiting = backend_->Waiting();
    if (waiting && *waiting == 0) return 0;
  }
  TakeArrived();
  // Nothing came on a line that could not tell its count: a wait without waiting tells a
  // device that has gone from a quiet line.
  if (Buffered() == 0 && !waiting && !backend_->WaitForInput(0)) ThrowGone(LineOf(backend_));
  return AsCount(Buffered());
}

std::int32_t Port::WaitForInput(std::int32_t count, double seconds, Clock&) {
  if (!backend_) return 0;
  const auto wanted = static_cast<std::size_t>(std::max(count, 0));
  if (Buffered() < wanted) {
    // Fill waits in the backend first: input that is already there ends that wait at once, so
    // no read is spent on finding nothing.
    FillTo(wanted, std::max(seconds, 0.0));
  }
  return AsCount(Buffered());
}

std::string Port::Read(std::int32_t count) {
  if (!backend_ || count <= 0) return {};
  auto wanted = static_cast<std::size_t>(count);
  if (Buffered() < wanted) FillTo(wanted, timeoutMs_ / 1000.0);
  return TakeFront(input_, inputHead_, wanted);
}

std::int32_t Port::ReadByte() {
  // The readers of replies take one character at a time: straight from the buffer, without a
  // string for each.
  if (!backend_) return -1;
  if (Buffered() == 0 && !FillTo(1, timeoutMs_ / 1000.0)) return -1;
  const auto byte = static_cast<unsigned char>(input_[inputHead_++]);
  DropRead(input_, inputHead_);
  return byte;
}

std::int32_t Port::ReadThrough(std::string& into, std::string_view stops, std::size_t limit) {
  if (!backend_) return -1;
  std::int32_t last = -1;
  while (limit > 0) {
    // Each character waits the time-out, as a read of one byte would.
    if (Buffered() == 0 && !FillTo(1, timeoutMs_ / 1000.0)) return -1;
    const std::string_view buffered = std::string_view(input_).substr(inputHead_);
    const std::size_t stop = FirstOf(buffered.substr(0, limit), stops);
    const std::size_t taken =
        stop == std::string_view::npos ? std::min(limit, buffered.size()) : stop + 1;
    into.append(buffered.data(), taken);
    last = static_cast<unsigned char>(buffered[taken - 1]);
    inputHead_ += taken;
    DropRead(input_, inputHead_);
    if (stop != std::string_view::npos) break;
    limit -= taken;
  }
  return last;
}

// Both purges the library asks for (15 and 12) mean input and output alike.
void Port::PurgeBuffers(std::int32_t) {
  input_.clear();
  inputHead_ = 0;
  if (backend_) backend_->Discard();
}

std::size_t Port::TakeArrived() {
  // Once at least half of the buffer has been read: a caller that asks for the count between
  // single characters moves each character once, not once per question.
  if (inputHead_ > 0 && inputHead_ * 2 >= input_.size()) {
    input_.erase(0, inputHead_);
    inputHead_ = 0;
  }
  return backend_->ReadAvailable(input_);
}

bool Port::FillTo(std::size_t wanted, double seconds) {
  const double deadline = clock_->Now() + seconds;
  while (Buffered() < wanted && Fill(deadline)) {
  }
  return Buffered() >= wanted;
}

// Waits for input until `deadline` on the port's clock and takes what comes. True when it
// added something in time; false once the deadline has passed.
bool Port::Fill(double deadline) {
  for (;;) {
    double before = clock_->Now();
    double left = deadline - before;
    if (left <= 0) {
      // One last look without waiting: what has arrived by now is still taken.
      if (TakeArrived() == 0 && LineOf(backend_).Gone()) ThrowGone(LineOf(backend_));
      return false;
    }
    // A device that has gone is reported as soon as the backend says so, not after the time-out.
    const bool alive = backend_->WaitForInput(left);
    if (TakeArrived() > 0) return true;
    if (!alive) ThrowGone(LineOf(backend_));
    if (clock_->Now() == before) {
      // The clock stood still through the wait (a clock that only moves when someone pauses
      // it). Unless the device went meanwhile, the line stays silent for the rest of the
      // time-out, as a quiet line would, so a caller reading in a loop waits, not spins.
      if (!backend_->WaitForInput(0)) ThrowGone(LineOf(backend_));
      clock_->Pause(deadline - clock_->Now());
      return false;
    }
  }
}

}  // namespace brellix
