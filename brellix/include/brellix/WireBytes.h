// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

/// The bytes of the controller's serial protocol that have a meaning of their own.
namespace brellix::wire {
inline constexpr char kAck = 6;       ///< a command taken
inline constexpr char kNak = 21;      ///< a command refused; its report follows
inline constexpr char kCr = 13;       ///< the end of a command line
inline constexpr char kLf = 10;       ///< after a carriage return while line feeds are on
inline constexpr char kCtrlT = 20;    ///< request one data record
inline constexpr char kCtrlW = 23;    ///< restart the controller
inline constexpr char kPrompt = '>';  ///< the controller waits for a command
}  // namespace brellix::wire
