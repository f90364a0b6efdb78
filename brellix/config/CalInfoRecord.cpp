// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "config/CalInfoRecord.h"

#include <bit>

#include "automation/Error.h"

namespace brellix {

std::uint8_t CalInfoRecord::Sum() const {
  unsigned sum = 0;
  // The sum cannot overflow: 36 bytes of 255 give 9180, which the mask reduces to 220.
  for (std::size_t i = 0; i < kChecksum; ++i) sum += bytes[i];
  return static_cast<std::uint8_t>(sum & 0xFFu);
}

double CalInfoRecord::DoubleAt(std::size_t offset) const {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < 8; ++i)
    bits |= static_cast<std::uint64_t>(bytes[offset + i]) << (8 * i);
  return std::bit_cast<double>(bits);
}

void CalInfoRecord::DoubleAt(std::size_t offset, double value) {
  auto bits = std::bit_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < 8; ++i)
    bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::string FieldToString(std::span<const std::uint8_t> field) {
  std::string text;
  for (std::uint8_t b : field) {
    // Zeros are skipped wherever they stand, not only at the end.
    if (b != 0) text += static_cast<char>(b);
  }
  return text;
}

void StringToField(const std::string& text, std::span<std::uint8_t> field) {
  // Checked before any write, so a refused text leaves the field unchanged.
  if (text.size() > field.size()) {
    throw automation::RuntimeError(automation::runtime::kSubscriptOutOfRange);
  }
  std::size_t i = 0;
  for (; i < text.size(); ++i) field[i] = static_cast<std::uint8_t>(text[i]);
  for (; i < field.size(); ++i) field[i] = 0;
}

}  // namespace brellix
