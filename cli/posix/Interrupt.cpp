// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Interrupt.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iterator>

#include "InterruptNotes.h"

namespace brellix::cli {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnInterrupt(int) {
  if (const char* line = TakeInterrupt()) {
    // Only what a signal handler may do: write the prepared line, end.
    const ssize_t ignored = ::write(STDERR_FILENO, line, std::strlen(line));
    static_cast<void>(ignored);
    ::_exit(130);
  }
}

}  // namespace

struct InterruptHandling::Saved {
  struct sigaction old[std::size(kSignals)]{};
};

InterruptHandling::InterruptHandling() : saved_(std::make_unique<Saved>()) {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read waiting on the line returns, and the loop looks at its deadline and
  // at the request.
  action.sa_flags = 0;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &action, &saved_->old[i]);
  }
}

InterruptHandling::~InterruptHandling() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &saved_->old[i], nullptr);
  }
}

struct InterruptScope::Saved {
  struct sigaction oldPipe {};
};

InterruptScope::InterruptScope() : saved_(std::make_unique<Saved>()) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &saved_->oldPipe);
}

InterruptScope::~InterruptScope() {
  sigaction(SIGPIPE, &saved_->oldPipe, nullptr);
  SpendInterrupts();
}

}  // namespace brellix::cli
