// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "TextScanning.h"
#include "automation/Error.h"

namespace calvex {

namespace {

using automation::RuntimeError;
namespace runtime = automation::runtime;

// The shape of a decimal number found at the start of a text: optional sign, digits, optional
// "." and fraction digits (at least one digit in all), optional exponent.
struct DecimalShape {
  std::size_t length = 0;  // 0: no number there
  bool negative = false;
  // Where the first significant digit stands: 1 for units, 2 for tens, 0 for tenths, -1 for
  // hundredths, and so on. Only meaningful when the number is not zero.
  long long order = 0;
  bool zero = true;
};

DecimalShape ScanDecimal(std::string_view text) {
  DecimalShape shape;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    shape.negative = text[i] == '-';
    ++i;
  }
  long long integerDigits = 0;  // significant digits before the point
  long long leadingFractionZeros = 0;
  bool seenDigit = false;
  while (i < text.size() && IsDigit(text[i])) {
    seenDigit = true;
    if (text[i] != '0' || integerDigits > 0) ++integerDigits;
    if (text[i] != '0') shape.zero = false;
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    std::size_t j = i + 1;
    bool fractionSignificant = false;
    while (j < text.size() && IsDigit(text[j])) {
      seenDigit = true;
      if (text[j] != '0') {
        shape.zero = false;
        fractionSignificant = true;
      } else if (!fractionSignificant && integerDigits == 0) {
        ++leadingFractionZeros;
      }
      ++j;
    }
    if (seenDigit) i = j;
  }
  if (!seenDigit) return {};
  shape.length = i;
  shape.order = integerDigits > 0 ? integerDigits : -leadingFractionZeros;

  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      negativeExponent = text[j] == '-';
      ++j;
    }
    if (j < text.size() && IsDigit(text[j])) {
      long long exponent = 0;
      while (j < text.size() && IsDigit(text[j])) {
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      shape.order += negativeExponent ? -exponent : exponent;
      shape.length = j;
    }
  }
  return shape;
}

// The value of a text of the shape above. Values beyond a double's range come out as an
// infinity (too large) or a zero (too small), signed; overflowed tells which.
double DecimalValue(std::string_view number, const DecimalShape& shape, bool& overflowed) {
  overflowed = false;
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    overflowed = !shape.zero && shape.order > 0;
    value = overflowed ? HUGE_VAL : 0.0;
    if (shape.negative) value = -value;
  }
  return value;
}

std::size_t SkipBlanks(std::string_view text, std::size_t from) {
  while (from < text.size() && IsBlankChar(text[from])) ++from;
  return from;
}

std::int16_t ToInt16(double rounded) {
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) throw RuntimeError(runtime::kOverflow);
  return static_cast<std::int16_t>(rounded);
}

void RequireFinite(double value) {
  if (!std::isfinite(value)) throw RuntimeError(runtime::kOverflow);
}

// The plain decimal number that `text` begins with, read in one pass, when it begins with a
// digit (after a minus sign, if any) and the value is in range: there the longest number and
// the standard conversion agree. Other texts take the careful way above.
std::optional<double> PlainNumber(std::string_view text, std::size_t& length) {
  const std::size_t digitAt = !text.empty() && text[0] == '-' ? 1 : 0;
  if (digitAt >= text.size() || !IsDigit(text[digitAt])) return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return std::nullopt;
  length = static_cast<std::size_t>(end - text.data());
  return value;
}

}  // namespace

double LenientNumber(std::string_view text) {
  text.remove_prefix(SkipBlanks(text, 0));
  std::size_t length = 0;
  if (auto value = PlainNumber(text, length)) return *value;
  const DecimalShape shape = ScanDecimal(text);
  if (shape.length == 0) return 0.0;
  bool overflowed = false;
  return DecimalValue(text.substr(0, shape.length), shape, overflowed);
}

double StrictNumber(std::string_view text) {
  text.remove_prefix(SkipBlanks(text, 0));
  std::size_t length = 0;
  if (auto value = PlainNumber(text, length); value && SkipBlanks(text, length) == text.size()) {
    return *value;
  }
  const DecimalShape shape = ScanDecimal(text);
  if (shape.length == 0 || SkipBlanks(text, shape.length) != text.size()) {
    throw RuntimeError(runtime::kTypeMismatch);
  }
  bool overflowed = false;
  const double value = DecimalValue(text.substr(0, shape.length), shape, overflowed);
  if (overflowed) throw RuntimeError(runtime::kOverflow);
  return value;
}

bool IsDecimalNumber(std::string_view text) {
  text.remove_prefix(SkipBlanks(text, 0));
  const DecimalShape shape = ScanDecimal(text);
  return shape.length > 0 && SkipBlanks(text, shape.length) == text.size();
}

std::int16_t StrictInteger(std::string_view text) {
  return RoundedInteger(StrictNumber(text));
}

std::int16_t RoundedInteger(double value) {
  return ToInt16(std::nearbyint(value));
}

double ToDouble(std::string_view text) {
  return text.empty() ? 0.0 : StrictNumber(text);
}

std::string Spaces(std::int16_t count) {
  return count > 0 ? std::string(static_cast<std::size_t>(count), ' ') : std::string();
}

std::string FormatFixed(double value, std::int16_t width, std::int16_t decimals) {
  RequireFinite(value);
  const int places = decimals > 0 ? decimals : 0;
  // A double has at most 309 digits before the point.
  std::vector<char> buffer(static_cast<std::size_t>(places) + 320);
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, places);
  std::string text(buffer.data(), result.ptr);
  // A value that rounds to zero is no longer negative.
  if (text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);
  }
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

std::string FormatGeneral(double value) {
  RequireFinite(value);
  if (value == 0.0) return "0";
  // Fifteen significant digits as d.dddddddddddddde±x, then laid out without the exponent.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const bool negative = scientific.front() == '-';
  const std::size_t exponentAt = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, exponentAt)) {
    if (IsDigit(c)) digits += c;
  }
  int exponent = 0;
  const std::string_view exponentText = scientific.substr(exponentAt + 1);
  std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                  exponentText.data() + exponentText.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string text = negative ? "-" : "";
  if (exponent >= 0) {
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
      text += digits;
      text.append(integerDigits - digits.size(), '0');
    } else {
      text += digits.substr(0, integerDigits);
      text += '.';
      text += digits.substr(integerDigits);
    }
  } else {
    text += "0.";
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text += digits;
  }
  return text;
}

}  // namespace calvex
