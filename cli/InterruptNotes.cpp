// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// What an interrupt does, the same on every system: the first stops the controller's long write
// (unless the work only reads), the second ends the program with the note of the moment. The
// handlers of each system (posix/Interrupt.cpp, windows/Interrupt.cpp) call TakeInterrupt.
#include "InterruptNotes.h"

#include <atomic>

#include "Interrupt.h"
#include "Terminal.h"
#include "brellix/Controller.h"

namespace brellix::cli {
namespace {

// Plain atomics, lock-free, so that a signal handler may read and change them.
std::atomic<int> interrupts{0};
std::atomic<Controller*> target{nullptr};
std::atomic<bool> endAtOnce{false};
constexpr const char* kStoppedAtOnce = "brellix: stopped at once, before the command had ended\n";
std::atomic<const char*> note{kStoppedAtOnce};

}  // namespace

const char* TakeInterrupt() noexcept {
  const int count = interrupts.fetch_add(1) + 1;
  if (count == 1 && !endAtOnce.load()) {
    if (Controller* controller = target.load()) controller->Interrupt();
    return nullptr;
  }
  return note.load();
}

bool InterruptRequested() {
  return interrupts.load() > 0;
}

void SpendInterrupts() {
  interrupts.store(0);
}

void InterruptTarget(Controller* controller) {
  target.store(controller);
  // An interrupt that came before the controller's write began stops it before it sends
  // anything; asked twice, the controller stops once.
  if (controller != nullptr && InterruptRequested()) controller->Interrupt();
}

AtOnceNote::AtOnceNote(const std::string& text, bool atOnce)
    // A progress bar may be drawn on the terminal's current line: the note takes a line below.
    : line_((StandardErrorIsTerminal() ? "\nbrellix: " : "brellix: ") + text + "\n"),
      previous_(note.load()),
      previousAtOnce_(endAtOnce.load()) {
  note.store(line_.c_str());
  endAtOnce.store(atOnce);
}

AtOnceNote::~AtOnceNote() {
  note.store(previous_);
  endAtOnce.store(previousAtOnce_);
}

}  // namespace brellix::cli
