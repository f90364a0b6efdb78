// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "TextScanning.h"

namespace calvex {

std::string ReadUntil(TextInput& input, char delimiter, ReadFlags flags) {
  const bool skipBlanks = flags.skipBlanks || flags.numbersOnly;
  std::string kept;
  if (!skipBlanks && flags.limit == 0) {
    // Every character up to the delimiter is kept: the block in memory is searched for it.
    const char first = input.Read();
    if (first == delimiter) return kept;
    kept.push_back(first);
    for (std::string_view ahead = input.Ahead(); !ahead.empty(); ahead = input.Ahead()) {
      const std::size_t at = ahead.find(delimiter);
      if (at != std::string_view::npos) {
        kept.append(ahead.data(), at);
        input.Skip(at + 1);
        return kept;
      }
      kept.append(ahead);
      input.Skip(ahead.size());
    }
    return kept;
  }
  char c = input.Read();
  std::size_t count = 1;
  for (;;) {
    if (c == delimiter) break;
    if (flags.limit != 0 && count >= flags.limit) break;
    bool keep = !(skipBlanks && IsBlankChar(c));
    if (keep && flags.numbersOnly) keep = IsDigit(c) || c == '.' || (c == '-' && kept.empty());
    if (keep) kept += c;
    if (input.AtEnd()) break;
    c = input.Read();
    ++count;
  }
  if (flags.numbersOnly && kept.empty()) kept.push_back('0');
  return kept;
}

bool FindOnLine(TextInput& input, std::string_view text) {
  // Only the newest characters can complete a match, so the line is never searched again
  // from its start: a long line costs no more than its length.
  std::string recent(1, input.Read());
  const auto found = [&] { return recent.ends_with(text); };
  while (!found() && recent.back() != '\r' && !input.AtEnd()) {
    recent += input.Read();
    if (recent.size() > 2 * text.size() + 1) recent.erase(0, recent.size() - text.size());
  }
  return found();
}

std::string ReadToken(TextInput& input) {
  std::string word;
  ReadToken(input, word);
  return word;
}

std::string_view ReadTokenInPlace(TextInput& input, std::string& spare) {
  std::string_view ahead = input.Ahead();
  std::size_t start = 0;
  while (start < ahead.size() && IsBlankChar(ahead[start])) ++start;
  std::size_t end = start;
  while (end < ahead.size() && !IsBlankChar(ahead[end])) ++end;
  // The blank after the word, and a character after that, are still in this block.
  if (end + 1 < ahead.size()) {
    input.Skip(end + 1);
    return ahead.substr(start, end - start);
  }
  ReadToken(input, spare);
  return spare;
}

bool ReadToken(TextInput& input, std::string& word) {
  // Whole runs of blanks and of word characters at a time, as far as the block in memory goes.
  word.clear();
  for (std::string_view ahead = input.Ahead(); !ahead.empty(); ahead = input.Ahead()) {
    std::size_t blanks = 0;
    while (blanks < ahead.size() && IsBlankChar(ahead[blanks])) ++blanks;
    input.Skip(blanks);
    if (blanks < ahead.size()) break;
  }
  for (std::string_view ahead = input.Ahead(); !ahead.empty(); ahead = input.Ahead()) {
    std::size_t length = 0;
    while (length < ahead.size() && !IsBlankChar(ahead[length])) ++length;
    word.append(ahead.data(), length);
    if (length < ahead.size()) {
      input.Skip(length + 1);  // the blank that ends the word is consumed
      return true;
    }
    input.Skip(length);
  }
  return false;
}

}  // namespace calvex
