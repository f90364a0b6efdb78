// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "data/RecordShape.h"

#include <algorithm>
#include <array>

#include "brellix/WireBytes.h"
#include "link/Wire.h"

namespace brellix::data {
namespace {

bool IsLineEndChar(char c) {
  return c == wire::kCr || c == wire::kLf;
}

// The characters a field may hold: printable, and neither the comma between fields nor the
// prompt after a record. Looked up, as every character of every record is.
constexpr std::array<bool, 256> kFieldChars = [] {
  std::array<bool, 256> chars{};
  for (int b = 0x20; b < 0x7F; ++b) chars[b] = b != ',' && b != wire::kPrompt;
  return chars;
}();

bool IsFieldChar(char c) {
  return kFieldChars[wire::Byte(c)];
}

}  // namespace

AsciiLayout AsciiLayoutOf(const RecordFormat& format) {
  switch (format.type) {
    case DataType::H:
      return {6, 4};
    case DataType::D:
      return {6, 6};
    default:
      return {format.AxisCount(), format.wide ? 8u : 6u};
  }
}

bool IsLineEnd(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsLineEndChar(c)) return false;
  }
  return true;
}

bool OnlyLineEndsAfter(std::string_view after) {
  std::size_t i = 0;
  while (i < after.size() && IsLineEndChar(after[i])) ++i;
  // A prompt ends the reply; what the controller sends after it is none of the record's.
  if (i < after.size()) return i > 0 && after[i] == wire::kPrompt;
  return true;
}

Shape AsciiShape(std::string_view text, const AsciiLayout& layout, std::size_t* length) {
  // The status runs to the first comma, or to the line end of a record without fields.
  constexpr std::size_t kLongestStatus = 6;  // "-32768"
  std::size_t status = 0;
  while (status < text.size() && IsFieldChar(text[status])) ++status;
  if (status > kLongestStatus) return Shape::kWrong;
  if (status == text.size()) {
    if (status == 0 || layout.fields > 0) return Shape::kCut;
    if (length) *length = status;
    return Shape::kWhole;
  }
  if (status == 0 || (layout.fields > 0 && text[status] != ',')) return Shape::kWrong;

  const std::size_t step = layout.width + 1;
  const std::size_t body = status + layout.fields * step;
  // Each field's comma, then its characters, as far as the text goes.
  const std::size_t checked = std::min(text.size(), body);
  bool wrong = false;
  for (std::size_t comma = status; comma < checked; comma += step) {
    wrong |= text[comma] != ',';
    const std::size_t fieldEnd = std::min(comma + step, checked);
    for (std::size_t i = comma + 1; i < fieldEnd; ++i) wrong |= !IsFieldChar(text[i]);
  }
  if (wrong) return Shape::kWrong;
  if (text.size() < body) return Shape::kCut;
  if (!OnlyLineEndsAfter(text.substr(body))) return Shape::kWrong;
  if (length) *length = body;
  return Shape::kWhole;
}

std::string ShowReceived(std::string_view bytes, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const unsigned char b = wire::Byte(bytes[i]);
    switch (bytes[i]) {
      case wire::kCr:
        out += "<CR>";
        break;
      case wire::kLf:
        out += "<LF>";
        break;
      case wire::kAck:
        out += "<ACK>";
        break;
      case wire::kNak:
        out += "<NAK>";
        break;
      default:
        if (b >= 0x20 && b < 0x7F) {
          out += bytes[i];
        } else {
          static constexpr char kHex[] = "0123456789ABCDEF";
          out += "<0x";
          out += kHex[b >> 4];
          out += kHex[b & 0xF];
          out += '>';
        }
    }
  }
  if (bytes.size() > limit) out += "...";
  return out;
}

namespace {

// "a record of 6 fields 8 characters wide" for an ASCII line whose fields all have one width;
// empty for text that is no such record.
std::string DescribeAsciiLine(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && !IsLineEndChar(text[end])) ++end;
  std::string_view line = text.substr(0, end);
  std::size_t firstComma = line.find(',');
  if (firstComma == 0 || firstComma == std::string_view::npos) return {};
  // Every field after the status must be as wide as the first.
  std::size_t width = 0;
  std::size_t fields = 0;
  std::size_t start = firstComma + 1;
  for (;;) {
    std::size_t comma = line.find(',', start);
    std::size_t size = (comma == std::string_view::npos ? line.size() : comma) - start;
    if (fields == 0) width = size;
    if (size != width || width == 0) return {};
    for (std::size_t i = start; i < start + size; ++i) {
      if (!IsFieldChar(line[i])) return {};
    }
    ++fields;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return "a record of " + std::to_string(fields) + (fields == 1 ? " field " : " fields ") +
         std::to_string(width) + " characters wide";
}

}  // namespace

std::string DescribeReceived(std::string_view text) {
  std::string shape = DescribeAsciiLine(text);
  return (shape.empty() ? "" : shape + ", ") + std::to_string(text.size()) +
         (text.size() == 1 ? " character: \"" : " characters: \"") + ShowReceived(text) + "\"";
}

}  // namespace brellix::data
