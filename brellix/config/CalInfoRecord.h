// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace brellix {

// The calibration information of one tool frame, byte for byte as older controllers keep it in
// memory: counts per force and per torque unit (little-endian doubles), the serial number and the
// unit names (character fields padded with zeros), and a checksum of the first 36 bytes.
struct CalInfoRecord {
  static constexpr std::size_t kSize = 37;
  static constexpr std::size_t kCountsPerForce = 0;
  static constexpr std::size_t kCountsPerTorque = 8;
  static constexpr std::size_t kSerialNumber = 16, kSerialNumberSize = 7;
  static constexpr std::size_t kForceUnits = 23, kForceUnitsSize = 3;
  static constexpr std::size_t kTorqueUnits = 26, kTorqueUnitsSize = 7;
  static constexpr std::size_t kDistanceUnits = 33, kDistanceUnitsSize = 3;
  static constexpr std::size_t kChecksum = 36;

  std::array<std::uint8_t, kSize> bytes{};

  double CountsPerForce() const { return DoubleAt(kCountsPerForce); }
  double CountsPerTorque() const { return DoubleAt(kCountsPerTorque); }
  void CountsPerForce(double value) { DoubleAt(kCountsPerForce, value); }
  void CountsPerTorque(double value) { DoubleAt(kCountsPerTorque, value); }

  std::span<std::uint8_t> Field(std::size_t offset, std::size_t size) {
    return std::span<std::uint8_t>(bytes).subspan(offset, size);
  }
  std::span<const std::uint8_t> Field(std::size_t offset, std::size_t size) const {
    return std::span<const std::uint8_t>(bytes).subspan(offset, size);
  }

  // The sum of bytes 0..35 modulo 256: what byte 36 holds in a sound record.
  std::uint8_t Sum() const;
  bool ChecksumMatches() const { return Sum() == bytes[kChecksum]; }

 private:
  double DoubleAt(std::size_t offset) const;
  void DoubleAt(std::size_t offset, double value);
};

// The characters whose codes are the field's non-zero bytes, in order.
std::string FieldToString(std::span<const std::uint8_t> field);
// Copies the text into the field and fills the rest with zeros; a text longer than the field is
// a subscript out of range.
void StringToField(const std::string& text, std::span<std::uint8_t> field);

}  // namespace brellix
