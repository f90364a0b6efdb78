// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brellix::sim {

// What goes wrong between the host and a simulated controller. Every kind is made in one place
// for each part of the dialogue it strikes in (sim/model/FaultLine.h for the line, the matrix
// download for its bytes); the table below names, explains and places each.
enum class FaultKind {
  kSilence,       // nothing passes either way any more: a controller switched off, a cable cut
  kDropByte,      // one byte of the controller's output is lost
  kChangeByte,    // one byte of the controller's output arrives with its lowest bit flipped
  kNakForAck,     // the controller's next ACK arrives as a NAK; in a download, a byte refused
  kMonitorFlood,  // monitor reports, back to back at the line's rate, between its outputs
  kGone,          // the device disappears: the host's side of the line reports it closed
  kLoseLine,      // the host's line `after` never reaches the controller, from its occurrence on
  kWrongByte,     // a byte of a matrix download is stored with its top bit flipped, echoed right
};

// Where in the dialogue a fault's phase begins.
enum class FaultPhase {
  kLine,          // with the host's line `after` exactly (^T, ^W: that character); empty: at once
  kLineStarting,  // with the host's first line that starts with `after`, in any letter case
  kDownload,      // at the host's byte `at` of a matrix download (the tool frame byte is 1)
};

// One fault and the moment it strikes: byte `at` of the controller's answer in a phase that the
// host's own bytes begin. Counting starts after the echo of what began the phase, so byte 0 of
// the phase "SF" is the first byte of the controller's answer to that line. A flood begins
// before the output (the reply, the record) that holds byte `at`. In a download's phase `at`
// counts the host's bytes of the download instead.
struct LineFault {
  FaultKind kind = FaultKind::kSilence;
  // A command line without its carriage return ("QS", "DT"), or "^T" / "^W" for those single
  // characters; the host's lines are compared exactly. Empty: the phase begins at once.
  std::string after;
  // Which occurrence of `after` begins the phase, counted from when the fault was set.
  int occurrence = 1;
  std::uint64_t at = 0;
  FaultPhase phase = FaultPhase::kLine;
};

// One kind of fault: its name in the options, and what it does in each part of the dialogue it
// strikes in (empty where it never strikes). The simulator's options, its standard-input lines
// and the fault matrix all name kinds from this table.
struct FaultKindInfo {
  FaultKind kind;
  std::string_view name;
  std::string_view onLine;      // at a byte of the controller's answer, or on the host's line
  std::string_view inDownload;  // at a byte the host sends in a matrix download
};

const std::vector<FaultKindInfo>& FaultKindTable();

// "silence", "drop-byte", "change-byte", "nak", "flood", "gone", "lose", "wrong-byte".
std::string_view FaultKindName(FaultKind kind);
std::optional<FaultKind> FaultKindNamed(std::string_view name);

}  // namespace brellix::sim
