// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The kinds of fault the simulated controller can be given, in one table: the options of both
// transports, the lines of brellix-sim's standard input and the fault matrix name them from here.
#include "sim/LineFault.h"

namespace brellix::sim {

const std::vector<FaultKindInfo>& FaultKindTable() {
  static const std::vector<FaultKindInfo> table = {
      {FaultKind::kSilence, "silence", "nothing passes either way any more",
       "the controller falls silent at the byte: nothing is answered any more"},
      {FaultKind::kDropByte, "drop-byte", "the byte is lost", ""},
      {FaultKind::kChangeByte, "change-byte", "the byte arrives with its lowest bit flipped", ""},
      {FaultKind::kNakForAck, "nak", "the next ACK arrives as NAK",
       "the byte is answered with NAK and a report, and the download ends"},
      {FaultKind::kMonitorFlood, "flood", "monitor reports back to back", ""},
      {FaultKind::kGone, "gone", "the device disappears", ""},
      {FaultKind::kLoseLine, "lose",
       "the host's line fault-after never reaches the controller, from its fault-occurrence on",
       ""},
      {FaultKind::kWrongByte, "wrong-byte", "",
       "the byte is stored with its top bit flipped, and echoed right"},
  };
  return table;
}

std::string_view FaultKindName(FaultKind kind) {
  for (const FaultKindInfo& info : FaultKindTable()) {
    if (info.kind == kind) return info.name;
  }
  return "silence";
}

std::optional<FaultKind> FaultKindNamed(std::string_view name) {
  for (const FaultKindInfo& info : FaultKindTable()) {
    if (info.name == name) return info.kind;
  }
  return std::nullopt;
}

}  // namespace brellix::sim
