// Ctrl-C on Windows: the C run-time's SIGINT, raised from the console's control handler on a
// thread of its own. Nothing needs to interrupt a wait: every read of the line ends at its
// time-out, and the loop then looks at the flag.
#include "Interrupt.h"

#include <csignal>

namespace brellix::cli {
namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void OnInterrupt(int signal) {
  requested = 1;
  // The run-time puts the default back before it calls the handler.
  std::signal(signal, OnInterrupt);
}

}  // namespace

struct InterruptScope::Saved {
  void (*oldInt)(int) = SIG_DFL;
  void (*oldTerm)(int) = SIG_DFL;
  void (*oldBreak)(int) = SIG_DFL;
};

InterruptScope::InterruptScope() : saved_(std::make_unique<Saved>()) {
  requested = 0;
  saved_->oldInt = std::signal(SIGINT, OnInterrupt);
  saved_->oldTerm = std::signal(SIGTERM, OnInterrupt);
  saved_->oldBreak = std::signal(SIGBREAK, OnInterrupt);
}

InterruptScope::~InterruptScope() {
  std::signal(SIGINT, saved_->oldInt);
  std::signal(SIGTERM, saved_->oldTerm);
  std::signal(SIGBREAK, saved_->oldBreak);
}

bool InterruptScope::Requested() {
  return requested != 0;
}

}  // namespace brellix::cli
