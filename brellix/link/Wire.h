// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "brellix/WireBytes.h"

// Pure helpers of the wire format, shared by every subsystem.
namespace brellix::wire {

// True when every character is a space or a tab; true for the empty string.
bool IsBlankCommand(std::string_view command);
// True when the command switches sensor monitoring on: it holds "SM" (any case) and the first
// "1" of the command comes after that "SM" ("SM1" does, "1SM1" does not).
bool IsMonitorOnCommand(std::string_view command);
inline unsigned char Byte(char c) {
  return static_cast<unsigned char>(c);
}

// The first n characters (2 or 3) read as one big-endian two's-complement number; fewer
// characters than n are read as far as they go. Here in the header: every value of every
// binary record passes through it.
inline std::int32_t BytesToLong(std::string_view text, int n) {
  if (n == 2 && text.size() >= 2) {
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(Byte(text[0]) << 8 | Byte(text[1])));
  }
  std::uint32_t value = 0;
  for (int i = 0; i < n && i < static_cast<int>(text.size()); ++i) {
    value = value << 8 | Byte(text[i]);
  }
  if (n == 2) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  if (n == 3 && (value & 0x800000u)) return static_cast<std::int32_t>(value | 0xFF000000u);
  return static_cast<std::int32_t>(value);
}
// high * 256 + low read as a 16-bit two's-complement number.
std::int16_t BytesToInt16(int high, int low);
// The byte values added up modulo 256: the checksum byte that ends a binary record.
std::uint8_t ByteSum(std::string_view bytes);

}  // namespace brellix::wire
