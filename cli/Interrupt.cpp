/*
 * Turns SIGINT and SIGTERM into a flag that running code can poll, and ignores SIGPIPE, while a
 * scope object lives. The constructor saves the previous handlers and the destructor puts them
 * back, so nested scopes must end in reverse order.
 */
#include "Interrupt.h"

#include <csignal>

namespace brellix::cli {
namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void OnInterrupt(int) {
  requested = 1;
}

}  // namespace

struct InterruptScope::Saved {
  struct sigaction oldInt {};
  struct sigaction oldTerm {};
  struct sigaction oldPipe {};
};

InterruptScope::InterruptScope() : saved_(std::make_unique<Saved>()) {
  // Cleared before the handlers go in, so a signal that arrives during setup still counts.
  requested = 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read waiting on the line returns, and the loop looks at the flag.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, &saved_->oldInt);
  sigaction(SIGTERM, &action, &saved_->oldTerm);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &saved_->oldPipe);
}

InterruptScope::~InterruptScope() {
  sigaction(SIGINT, &saved_->oldInt, nullptr);
  sigaction(SIGTERM, &saved_->oldTerm, nullptr);
  sigaction(SIGPIPE, &saved_->oldPipe, nullptr);
}

bool InterruptScope::Requested() {
  return requested != 0;
}

}  // namespace brellix::cli
