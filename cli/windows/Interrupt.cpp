// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Ctrl-C and Ctrl-Break on Windows: the C run-time's SIGINT and SIGBREAK, raised from the
// console's control handler on a thread of its own. Nothing needs to interrupt a wait: every
// read of the line ends at its time-out, and the loop then looks at the request.
#include "Interrupt.h"

#include <io.h>
#include <stdlib.h>

#include <csignal>
#include <cstring>
#include <iterator>

#include "InterruptNotes.h"

namespace brellix::cli {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGBREAK};

extern "C" void OnInterrupt(int signal) {
  // The run-time puts the default back before it calls the handler.
  std::signal(signal, OnInterrupt);
  if (const char* line = TakeInterrupt()) {
    _write(2, line, static_cast<unsigned>(std::strlen(line)));
    _exit(130);
  }
}

}  // namespace

struct InterruptHandling::Saved {
  void (*old[std::size(kSignals)])(int) = {};
};

InterruptHandling::InterruptHandling() : saved_(std::make_unique<Saved>()) {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    saved_->old[i] = std::signal(kSignals[i], OnInterrupt);
  }
}

InterruptHandling::~InterruptHandling() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) std::signal(kSignals[i], saved_->old[i]);
}

// Windows has no SIGPIPE: a closed pipe fails the write, which the output sees.
struct InterruptScope::Saved {};

InterruptScope::InterruptScope() : saved_(std::make_unique<Saved>()) {}

InterruptScope::~InterruptScope() {
  SpendInterrupts();
}

}  // namespace brellix::cli
