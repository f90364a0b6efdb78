// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brellix::sim {

// What goes wrong on the line between the host and a simulated controller.
enum class FaultKind {
  kSilence,       // nothing passes either way any more: a controller switched off, a cable cut
  kDropByte,      // one byte of the controller's output is lost
  kChangeByte,    // one byte of the controller's output arrives with its lowest bit flipped
  kNakForAck,     // the controller's next ACK arrives as a NAK
  kMonitorFlood,  // monitor reports, back to back at the line's rate, between its outputs
  kGone,          // the device disappears: the host's side of the line reports it closed
  kLoseLine,      // the host's line `after` never reaches the controller, from its occurrence on
};

// One fault and the moment it strikes: byte `at` of the controller's answer in a phase that the
// host's own bytes begin. Counting starts after the echo of what began the phase, so byte 0 of
// the phase "SF" is the first byte of the controller's answer to that line. A flood begins
// before the output (the reply, the record) that holds byte `at`.
struct LineFault {
  FaultKind kind = FaultKind::kSilence;
  // A command line without its carriage return ("QS", "DT"), or "^T" / "^W" for those single
  // characters; the host's lines are compared exactly. Empty: the phase begins at once.
  std::string after;
  // Which occurrence of `after` begins the phase, counted from when the fault was set.
  int occurrence = 1;
  std::uint64_t at = 0;
};

// "silence", "drop-byte", "change-byte", "nak", "flood", "gone", "lose".
std::string_view FaultKindName(FaultKind kind);
std::optional<FaultKind> FaultKindNamed(std::string_view name);

}  // namespace brellix::sim
