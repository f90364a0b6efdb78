// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace brellix::testing {

// One S-record line: type, byte count, address (4 digits for types 0, 1, 5 and 9, 6 for types
// 2 and 8, 8 for types 3 and 7), data and the ones' complement checksum.
inline std::string RecordLine(int type, std::uint32_t address,
                              const std::vector<std::uint8_t>& data, bool lowerCase = false) {
  int addressBytes = (type == 2 || type == 8) ? 3 : (type == 3 || type == 7) ? 4 : 2;
  std::vector<std::uint8_t> bytes;
  bytes.push_back(static_cast<std::uint8_t>(addressBytes + data.size() + 1));
  for (int i = addressBytes - 1; i >= 0; --i)
    bytes.push_back(static_cast<std::uint8_t>(address >> (8 * i)));
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (auto b : bytes) sum += b;
  bytes.push_back(static_cast<std::uint8_t>(~sum & 0xFF));
  std::string line = "S" + std::to_string(type);
  char pair[3];
  for (auto b : bytes) {
    std::snprintf(pair, sizeof pair, lowerCase ? "%02x" : "%02X", b);
    line += pair;
  }
  return line;
}

// `count` bytes counting up from `first`.
inline std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t first = 0) {
  std::vector<std::uint8_t> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(first + i);
  return out;
}

}  // namespace brellix::testing
