// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Reading the calibration matrix out of the controller's dumps: the force scale of the "DS"
// dump and the 48 entries of the "QC" dump, in the text layout of ASCII records and the byte
// layout of binary records.
namespace brellix::calibration {

// Rows FX, FY, FZ, TX, TY, TZ; columns gauges 0..7.
using CalMatrix = std::array<std::array<double, 8>, 6>;

// The digits that follow "= " after the first "=" of the dump, as a 16-bit number.
std::int16_t TextDumpScale(std::string_view dump);
// The two bytes after "= " of the first "=", high byte first.
std::int16_t BinaryDumpScale(std::string_view dump);

// The matrix of a "QC" dump, each entry divided by `scale`. Three lines, each after its label's
// ":", hold two rows of eight entries. Text: four hexadecimal digits each, other characters
// between them skipped. Binary: high byte, a space, low byte, a data byte of NAK sent twice.
// A dump with fewer than 48 entries fails with error 2481 saying how many it held; a scale of 0
// with error 11.
CalMatrix ReadTextMatrixDump(std::string_view dump, std::int16_t scale);
CalMatrix ReadBinaryMatrixDump(std::string_view dump, std::int16_t scale);

}  // namespace brellix::calibration
