// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/Wire.h"

#include <algorithm>
#include <cstring>

namespace brellix::wire {

bool IsBlankCommand(std::string_view command) {
  return std::all_of(command.begin(), command.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool IsMonitorOnCommand(std::string_view command) {
  // The letters S and M in either case: ASCII, whatever the host's locale.
  const auto is = [](char c, char upper) { return c == upper || c == upper - 'A' + 'a'; };
  std::size_t sm = std::string_view::npos;
  for (std::size_t i = 0; i + 1 < command.size(); ++i) {
    if (is(command[i], 'S') && is(command[i + 1], 'M')) {
      sm = i;
      break;
    }
  }
  if (sm == std::string_view::npos) return false;
  std::size_t one = command.find('1');
  // Only the first "1" of the command counts, and it must come after the "M" of "SM".
  return one != std::string_view::npos && one > sm + 1;
}

std::int16_t BytesToInt16(int high, int low) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(((high & 0xFF) << 8) | (low & 0xFF)));
}

std::uint8_t ByteSum(std::string_view bytes) {
  // Eight bytes at a time: two to a 16-bit lane, and the four lanes added in one multiply
  // (its top 16 bits hold their sum, which no carry from below reaches).
  unsigned total = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, 8);
    const std::uint64_t lanes =
        (word & 0x00FF00FF00FF00FFull) + ((word >> 8) & 0x00FF00FF00FF00FFull);
    total += static_cast<unsigned>((lanes * 0x0001000100010001ull) >> 48);
  }
  for (; i < bytes.size(); ++i) total += Byte(bytes[i]);
  return static_cast<std::uint8_t>(total & 0xFFu);
}

}  // namespace brellix::wire
