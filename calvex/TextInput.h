// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "automation/FileReader.h"

namespace calvex {

// An open text file read one character (one byte) at a time, as the calibration file reader
// scans it. AtEnd() is true once the last character has been read. The file is closed when the
// object goes, on every exit of the reader.
class TextInput {
 public:
  // Opens a regular file for reading; fails with the platform's error for the failed open.
  static TextInput OpenFile(const std::string& path);
  // Reads from text already in memory.
  static TextInput FromText(std::string text);

  TextInput(TextInput&& other) noexcept;
  TextInput& operator=(TextInput&& other) noexcept;
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;
  ~TextInput();

  bool AtEnd() { return position >= buffer.size() && !Refill(); }
  // The next character; at the end of the file, run-time error 62 (input past end of file).
  char Read() {
    if (AtEnd()) ThrowPastEnd();
    return buffer[position++];
  }
  // The characters that come next, without reading them: the rest of the block in memory,
  // the next block once that is used up; empty at the end of the file. A scanner looks along
  // it and then reads what it used with Skip, instead of asking for each character alone.
  std::string_view Ahead() {
    if (AtEnd()) return {};
    return std::string_view(buffer).substr(position);
  }
  // Reads `count` characters of Ahead() (at most all of them).
  void Skip(std::size_t count) { position += count; }

 private:
  explicit TextInput(automation::FileReader file) : file(std::move(file)) {}
  explicit TextInput(std::string text) : buffer(std::move(text)) {}
  // Fetches the next block of the file; false at its end.
  bool Refill();
  void Close() noexcept;
  [[noreturn]] static void ThrowPastEnd();

  std::optional<automation::FileReader> file;
  std::string buffer;
  std::size_t position = 0;
};

}  // namespace calvex
