#include "Interrupt.h"

namespace brellix::cli {
namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void OnInterrupt(int) {
  requested = 1;
}

}  // namespace

InterruptScope::InterruptScope() {
  requested = 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read waiting on the line returns, and the loop looks at the flag.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, &oldInt_);
  sigaction(SIGTERM, &action, &oldTerm_);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &oldPipe_);
}

InterruptScope::~InterruptScope() {
  sigaction(SIGINT, &oldInt_, nullptr);
  sigaction(SIGTERM, &oldTerm_, nullptr);
  sigaction(SIGPIPE, &oldPipe_, nullptr);
}

bool InterruptScope::Requested() {
  return requested != 0;
}

}  // namespace brellix::cli
