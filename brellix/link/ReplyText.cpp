// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/ReplyText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "automation/Error.h"

namespace brellix::link {
namespace {

unsigned char Lower(char c) {
  return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the number at the front of `text`: sign, digits, fraction, exponent; 0 when there
// is no digit in it.
std::size_t NumberLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    std::size_t expDigits = 0;
    while (j < text.size() && IsDigit(text[j])) ++j, ++expDigits;
    if (expDigits > 0) i = j;
  }
  return i;
}

double ParseNumber(std::string_view number) {
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  double value = 0.0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    throw automation::RuntimeError(automation::runtime::kOverflow);
  }
  if (ec != std::errc()) throw automation::RuntimeError(automation::runtime::kTypeMismatch);
  return value;
}

}  // namespace

std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && Lower(text[i + k]) == Lower(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

double LeadingNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  std::size_t length = NumberLength(text);
  if (length == 0) return 0.0;
  return ParseNumber(text.substr(0, length));
}

std::int16_t ToInt16(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  std::size_t length = NumberLength(text);
  if (length == 0 || length != text.size()) {
    throw automation::RuntimeError(automation::runtime::kTypeMismatch);
  }
  return RoundToInt16(ParseNumber(text));
}

std::int16_t NarrowToInt16(std::int64_t value) {
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    throw automation::RuntimeError(automation::runtime::kOverflow);
  }
  return static_cast<std::int16_t>(value);
}

namespace {

template <class Int>
Int RoundTo(double value) {
  // The default rounding mode rounds halves to the even neighbour.
  double rounded = std::nearbyint(value);
  if (!(rounded >= std::numeric_limits<Int>::min() && rounded <= std::numeric_limits<Int>::max())) {
    throw automation::RuntimeError(automation::runtime::kOverflow);
  }
  return static_cast<Int>(rounded);
}

}  // namespace

std::int16_t RoundToInt16(double value) {
  return RoundTo<std::int16_t>(value);
}

std::int32_t RoundToInt32(double value) {
  return RoundTo<std::int32_t>(value);
}

std::string Decimal(std::int64_t value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

std::string Hex(std::uint32_t value) {
  char buffer[8];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
  std::string digits(buffer, end);
  for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return digits;
}

}  // namespace brellix::link
