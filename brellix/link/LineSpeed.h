// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <optional>

// How this system's serial driver names a line speed, and which speeds and parities it takes:
// the one part of the line settings that differs between Linux (termios) and Windows (DCB).
#if defined(_WIN32)
namespace brellix {
using LineSpeed = unsigned long;  // a DCB's BaudRate: bits per second
inline constexpr LineSpeed kLineSpeed9600 = 9600;
}  // namespace brellix
#else
#include <termios.h>
namespace brellix {
using LineSpeed = speed_t;  // a termios speed constant (B9600)
inline constexpr LineSpeed kLineSpeed9600 = B9600;
}  // namespace brellix
#endif

namespace brellix {

// The driver's value for `baud` bits per second; nothing when no serial line here takes it.
std::optional<LineSpeed> LineSpeedOf(int baud);
// Whether mark and space ("stick") parity can be set.
bool SupportsStickParity();

}  // namespace brellix
