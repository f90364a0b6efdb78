// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brellix::wire {

// Takes the next comma-separated field off the front of `rec` (up to and including its comma)
// and returns its value. Only digits and '-' (and, with `hex`, the letters A-F and a-f) count,
// so spaces, line ends and labels around a value are skipped. A hexadecimal field is a 16-bit
// two's-complement number ("FFFF" is -1), a decimal field a 32-bit one. A field that holds no
// number, or one that does not fit, reads 0.
std::int32_t NextField(std::string_view& rec, bool hex);
std::int32_t NextField(std::string& rec, bool hex);

}  // namespace brellix::wire
