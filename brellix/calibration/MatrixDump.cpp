// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "calibration/MatrixDump.h"

#include <algorithm>
#include <string>

#include "automation/Error.h"
#include "link/Errors.h"
#include "link/ReplyText.h"
#include "link/Wire.h"

namespace brellix::calibration {
namespace {

constexpr int kEntries = 48;

[[noreturn]] void Incomplete(int entries) {
  throw errors::CalInfoUnreadable().WithDetail("the controller's matrix dump (QC) held " +
                                               std::to_string(entries) + " of the " +
                                               std::to_string(kEntries) + " matrix entries");
}

// A line of the dump whose digits do not make its sixteen entries of four: a digit was lost or
// added on the line.
[[noreturn]] void Garbled(int entries) {
  throw errors::CalInfoUnreadable().WithDetail(
      "a line of the controller's matrix dump (QC) was garbled: its digits do not make the "
      "sixteen entries of four after entry " +
      std::to_string(entries));
}

// Where the scale of a "DS" dump starts: two characters after its first "=".
std::size_t ScaleAt(std::string_view dump) {
  const std::size_t equals = dump.find('=');
  if (equals == std::string_view::npos) {
    throw errors::CalInfoUnreadable().WithDetail(
        "the controller's settings dump (DS) holds no force scale");
  }
  return equals + 2;
}

void CheckScale(std::int16_t scale) {
  if (scale == 0) {
    throw automation::RuntimeError(automation::runtime::kDivisionByZero)
        .WithDetail("the controller's force scale (Fscalar) is 0");
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::int16_t TextDumpScale(std::string_view dump) {
  const std::size_t at = std::min(ScaleAt(dump), dump.size());
  std::size_t end = at;
  while (end < dump.size() && dump[end] >= '0' && dump[end] <= '9') ++end;
  if (end == at) {
    throw errors::CalInfoUnreadable().WithDetail(
        "the controller's settings dump (DS) holds no digits of its force scale");
  }
  return link::ToInt16(dump.substr(at, end - at));
}

std::int16_t BinaryDumpScale(std::string_view dump) {
  const std::size_t at = ScaleAt(dump);
  if (at + 1 >= dump.size()) {
    throw errors::CalInfoUnreadable().WithDetail(
        "the controller's settings dump (ds) ends before its force scale");
  }
  return wire::BytesToInt16(wire::Byte(dump[at]), wire::Byte(dump[at + 1]));
}

CalMatrix ReadTextMatrixDump(std::string_view dump, std::int16_t scale) {
  CheckScale(scale);
  CalMatrix matrix{};
  std::size_t pos = 0;
  int entries = 0;
  for (int line = 0; line < 3; ++line) {
    const std::size_t colon = dump.find(':', pos);
    if (colon == std::string_view::npos) Incomplete(entries);
    pos = colon + 1;
    for (int half = 0; half < 2; ++half) {
      const int row = 2 * line + half;
      for (int col = 0; col < 8; ++col) {
        unsigned value = 0;
        for (int digits = 0; digits < 4;) {
          // A line that ends early runs into the next label: its entries are missing, and the
          // label's letters are no digits of them.
          if (pos >= dump.size() || dump[pos] == ':') Incomplete(entries);
          // An entry never goes on past its line's end: one that does lost a digit on the line,
          // and every entry after it would be read shifted.
          if (digits > 0 && (dump[pos] == wire::kCr || dump[pos] == wire::kLf)) {
            Garbled(entries);
          }
          const int digit = HexValue(dump[pos++]);
          if (digit < 0) continue;
          value = value << 4 | static_cast<unsigned>(digit);
          ++digits;
        }
        matrix[row][col] =
            wire::BytesToInt16(static_cast<int>(value >> 8), static_cast<int>(value & 0xFF)) /
            static_cast<double>(scale);
        ++entries;
      }
    }
    // Nor does a line hold a digit more than its sixteen entries.
    for (; pos < dump.size() && dump[pos] != wire::kCr && dump[pos] != ':'; ++pos) {
      if (HexValue(dump[pos]) >= 0) Garbled(entries);
    }
  }
  return matrix;
}

CalMatrix ReadBinaryMatrixDump(std::string_view dump, std::int16_t scale) {
  CheckScale(scale);
  CalMatrix matrix{};
  auto doubledNak = [&](std::size_t at) {
    return at + 1 < dump.size() && dump[at] == wire::kNak && dump[at + 1] == wire::kNak;
  };
  std::size_t pos = 0;
  int entries = 0;
  for (int line = 0; line < 3; ++line) {
    // After the first line pos stands on the last byte of an entry, which may itself be a ":".
    const std::size_t colon = dump.find(':', line == 0 ? pos : pos + 1);
    if (colon == std::string_view::npos) Incomplete(entries);
    pos = colon + 3;
    for (int half = 0; half < 2; ++half) {
      const int row = 2 * line + half;
      for (int col = 0; col < 8; ++col) {
        if (pos >= dump.size()) Incomplete(entries);
        const int high = wire::Byte(dump[pos]);
        if (doubledNak(pos)) ++pos;
        pos += 2;
        if (pos >= dump.size()) Incomplete(entries);
        const int low = wire::Byte(dump[pos]);
        matrix[row][col] = wire::BytesToInt16(high, low) / static_cast<double>(scale);
        ++entries;
        if (doubledNak(pos)) ++pos;
        if (col == 7) {
          if (row % 2 == 0) pos += 3;
        } else {
          pos += col % 2 == 1 ? 3 : 2;
        }
      }
    }
  }
  return matrix;
}

}  // namespace brellix::calibration
