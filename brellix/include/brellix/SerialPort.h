// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "brellix/Clock.h"
#include "brellix/Export.h"

namespace brellix {

/// The serial port layer every part of the library talks to the controller through: thirteen
/// operations, and two waits that a port may do better than the defaults.
///
/// Text is one byte per character: all 256 byte values pass through unchanged, binary records
/// and control characters alike. brellix::Port is the library's own implementation; tests and
/// hosts may give a Controller another one (a scripted port, a recording one).
class BRELLIX_API SerialPort {
 public:
  /// Closes nothing by itself: a Controller closes the port it owns.
  virtual ~SerialPort() = default;

  /// Opens the port of that name with the line settings `options` ("9600,n,8,1"): 1 opened;
  /// 0 failed; 2 opened, but another application may be using the port.
  virtual std::int32_t Open(const std::string& name, const std::string& options) = 0;
  /// Closes the port; a port that is not open stays so.
  virtual void Close() = 0;
  /// Called just before every Open (with 0); nothing is read back.
  virtual void PrepareOpen(std::int32_t value) = 0;
  /// Called once just after a successful Open, with the buffer sizes wanted (32768 each way).
  virtual void SetBufferSizes(std::int32_t input, std::int32_t output) = 0;
  /// How long Read and ReadByte wait for data; 0 means the default of 350 ms.
  virtual void SetTimeout(std::int32_t milliseconds) = 0;
  /// Called at construction and before records turn binary, always with 0; a port of bytes
  /// needs nothing done.
  virtual void SetInputMode(std::int32_t mode) = 0;
  /// Sends every character of the text.
  virtual void WriteString(const std::string& text) = 0;
  /// Sends the first `count` characters; nonzero when sent, 0 when it failed.
  virtual std::int32_t WriteChars(const std::string& text, std::int32_t count) = 0;
  /// Sends the one byte of that code (0..255).
  virtual void WriteByte(std::int32_t code) = 0;
  /// The number of characters waiting to be read, without waiting.
  virtual std::int32_t InputCount() = 0;
  /// Up to `count` characters, waiting at most the time-out in all; fewer, or none, when they
  /// do not come.
  virtual std::string Read(std::int32_t count) = 0;
  /// One received byte (0..255), or -1 when nothing arrives within the time-out.
  virtual std::int32_t ReadByte() = 0;
  /// Drops everything that waits in the buffers; the library passes 15 (Purge), and 12 within a
  /// calibration download.
  virtual void PurgeBuffers(std::int32_t flags) = 0;

  /// Waits until at least `count` characters wait or `seconds` have passed on `clock`,
  /// whichever comes first, and returns how many wait then (once `count` wait, the port need not
  /// look for more). A port that can block on its line waits there; this one looks at InputCount
  /// in short pauses on the clock.
  virtual std::int32_t WaitForInput(std::int32_t count, double seconds, Clock& clock);
  /// Appends received characters to `into` until one of `stops` has been appended or `limit`
  /// characters have been, each waiting at most the time-out as ReadByte does; returns the last
  /// character appended, or -1 when the time-out passed first (what came stays appended). The
  /// same as reading one byte at a time, which is what this one does; a port with a buffer of
  /// its own takes the characters from it in one go.
  virtual std::int32_t ReadThrough(std::string& into, std::string_view stops, std::size_t limit);
};

}  // namespace brellix
