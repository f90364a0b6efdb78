// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace calvex {

// Conversions between numbers and the texts of a calibration file. "." is the decimal point
// whatever the locale; an integer made from a double takes the even neighbour of a half.

// The longest leading decimal number of the text (leading blanks skipped); 0 when the text does
// not begin with one. Never fails.
double LenientNumber(std::string_view text);
// The whole text, apart from surrounding blanks, as a decimal number; otherwise run-time
// error 13, and 6 when it is too large for a double.
double StrictNumber(std::string_view text);
// A strict number rounded to a 16-bit integer; run-time error 6 outside -32768..32767.
std::int16_t StrictInteger(std::string_view text);
// Whether the whole text, apart from surrounding blanks, is a decimal number.
bool IsDecimalNumber(std::string_view text);
// A double rounded to a 16-bit integer; run-time error 6 outside -32768..32767.
std::int16_t RoundedInteger(double value);
// 0 for the empty text, otherwise the strict number.
double ToDouble(std::string_view text);

// That many spaces; none for 0 or less.
std::string Spaces(std::int16_t count);
// The value rounded to the decimals (to an integer for 0 or less), right-aligned in at least
// width characters. A value that is not finite has no digits: run-time error 6.
std::string FormatFixed(double value, std::int16_t width, std::int16_t decimals);
// The shortest plain decimal text of at most 15 significant digits: 250 gives "250", 0.5 gives
// "0.5". A value that is not finite has no digits: run-time error 6.
std::string FormatGeneral(double value);

}  // namespace calvex
