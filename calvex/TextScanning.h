// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "TextInput.h"

namespace calvex {

// The character-level scanners of the calibration file reader. They decide, one character at a
// time, which characters a field keeps, which it skips and which it consumes; a failure leaves
// the input where the failing read left it.

// Tab, line feed, vertical tab, form feed, carriage return and space.
constexpr bool IsBlankChar(char c) {
  // Tab, line feed, vertical tab, form feed and carriage return are the codes 9 to 13.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// A decimal digit, whatever the locale.
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

struct ReadFlags {
  bool skipBlanks = false;
  // Keeps only digits, "." and a leading "-" (and implies skipBlanks); an empty field is "0".
  bool numbersOnly = false;
  // Reads at most this many characters and keeps at most one fewer; 0 is no limit.
  std::size_t limit = 0;
};

// A field up to a delimiter, which is consumed and not kept. The first character is read without
// an end-of-file test: at the end, run-time error 62.
std::string ReadUntil(TextInput& input, char delimiter, ReadFlags flags = {});

// Whether the text occurs before the end of the current line; leaves the input just after the
// found text, or just after the carriage return, or at the end. Run-time error 62 at the end.
bool FindOnLine(TextInput& input, std::string_view text);

// The next blank-delimited word; the blank after it is consumed. Empty at the end of the input.
std::string ReadToken(TextInput& input);
// The same word into `word`, whose room is kept from one word to the next; false when the end
// of the input ended the word instead of a blank (a word there may have been cut short).
bool ReadToken(TextInput& input, std::string& word);
// The same word, seen where it lies in the block in memory while the next character is in
// that block too (until the next read), else in `spare`.
std::string_view ReadTokenInPlace(TextInput& input, std::string& spare);

}  // namespace calvex
