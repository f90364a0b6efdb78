// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/OpenFailure.h"

#include <utility>

namespace brellix::link {
namespace {

thread_local std::string lastReason;

}  // namespace

void NoteOpenFailure(std::string reason) {
  lastReason = std::move(reason);
}

std::string TakeOpenFailure() {
  return std::exchange(lastReason, std::string());
}

OpenResult OpenWithReason(SerialPort& port, const std::string& name, const std::string& options) {
  // A port of the host's own that says nothing of why it failed must not be given the reason
  // of an earlier open.
  TakeOpenFailure();
  const std::int32_t result = port.Open(name, options);
  OpenResult opened;
  opened.reason = TakeOpenFailure();
  switch (result) {
    case 1:
      opened.outcome = OpenResult::Outcome::Opened;
      break;
    case 0:
      opened.outcome = OpenResult::Outcome::Failed;
      break;
    case 2:
      opened.outcome = OpenResult::Outcome::InUse;
      break;
    default:
      opened.outcome = OpenResult::Outcome::Other;
      break;
  }
  return opened;
}

}  // namespace brellix::link
