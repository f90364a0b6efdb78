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

}  // namespace brellix::link
