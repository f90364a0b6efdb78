// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Hexadecimal digits as microcode files and the flash commands carry them: read in either
// case, written in upper case.
namespace brellix::microcode {

// The value of each hexadecimal digit in either case; -1 for every other character.
inline constexpr std::array<std::int8_t, 256> kHexValue = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<std::int8_t>(i);
  for (int i = 0; i < 6; ++i) {
    table['A' + i] = static_cast<std::int8_t>(10 + i);
    table['a' + i] = static_cast<std::int8_t>(10 + i);
  }
  return table;
}();

inline constexpr char kUpperDigits[] = "0123456789ABCDEF";

// The pair at `at` as a byte value, or -1 when it is not two hexadecimal digits.
inline int HexPair(std::string_view text, std::size_t at) {
  int high = kHexValue[static_cast<unsigned char>(text[at])];
  int low = kHexValue[static_cast<unsigned char>(text[at + 1])];
  return (high | low) < 0 ? -1 : high * 16 + low;
}

// Writes the byte as two upper-case digits at `out`.
inline void PutHexPair(std::uint8_t value, char* out) {
  out[0] = kUpperDigits[value >> 4];
  out[1] = kUpperDigits[value & 15];
}

}  // namespace brellix::microcode
