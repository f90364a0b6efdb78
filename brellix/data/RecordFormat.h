// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>

namespace brellix::data {

// What decides the length and the fields of a data record on the line: the data mode and type,
// the checksum, the enabled axes and the field width of the controller's generation. A record
// length learnt from the line holds for the format it was learnt in, and for no other.
struct RecordFormat {
  std::int32_t dataMode = 0;
  std::int32_t dataType = 2;
  bool checkSum = false;
  std::uint8_t axes = 0x3F;  // FX..TZ, bit 0 = FX
  bool wide = false;

  bool operator==(const RecordFormat&) const = default;
};

}  // namespace brellix::data
