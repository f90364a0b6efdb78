// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How the configuration members read the text of the controller's replies: searches that ignore
// letter case, and the platform's conversions of text to numbers.
namespace brellix::link {

// Position of the first `needle` in `text` ignoring letter case, npos when absent.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0);
inline bool ContainsNoCase(std::string_view text, std::string_view needle) {
  return FindNoCase(text, needle) != std::string_view::npos;
}
// The answer of an on/off query: on when the reply says "enabled" in any letter case.
inline bool SaysEnabled(std::string_view reply) {
  return ContainsNoCase(reply, "enabled");
}

// The number a text begins with (spaces before it skipped, a sign, digits, a fraction and an
// exponent), 0 when it begins with none.
double LeadingNumber(std::string_view text);

// Text converted to a 16-bit integer the way the platform converts: spaces around it allowed, a
// fraction rounded half to even; no number is a type mismatch, a value beyond 16 bits an
// overflow.
std::int16_t ToInt16(std::string_view text);
// A 32-bit value narrowed to 16 bits; beyond them is an overflow.
std::int16_t NarrowToInt16(std::int64_t value);
// A double rounded half to even into 16 bits; beyond them is an overflow.
std::int16_t RoundToInt16(double value);
// The same into 32 bits.
std::int32_t RoundToInt32(double value);

// The decimal digits of a value as a command line carries it: a minus sign first when negative,
// no leading zeros.
std::string Decimal(std::int64_t value);
// Upper-case hexadecimal digits without leading zeros, as command lines carry addresses and
// masks ("DCE8", "3F", "0").
std::string Hex(std::uint32_t value);

}  // namespace brellix::link
