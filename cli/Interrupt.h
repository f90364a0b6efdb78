// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <memory>
#include <string>

namespace brellix {
class Controller;
}

namespace brellix::cli {

// How a run of the command takes Ctrl-C (SIGINT), SIGTERM and SIGHUP (Ctrl-Break on Windows),
// for as long as one lives. The first asks the running command to stop where it is sound: the
// controller's long write stops at its next consistent point (Controller::Interrupt), a read or a
// stream ends and shows what it had, and a chain stops after the command. The second ends the
// program at once, exit status 130, with the note of the moment (AtOnceNote) on standard error.
class InterruptHandling {
 public:
  InterruptHandling();
  ~InterruptHandling();
  InterruptHandling(const InterruptHandling&) = delete;
  InterruptHandling& operator=(const InterruptHandling&) = delete;

 private:
  struct Saved;  // the handlers in place before, put back at the end
  std::unique_ptr<Saved> saved_;
};

// An interrupt has come since the run began.
bool InterruptRequested();

// The controller whose long write an interrupt stops; nothing for none. An interrupt that came
// before is passed on to it at once. Its owner clears it before the controller goes.
void InterruptTarget(Controller* controller);

// What the program says when an interrupt ends it at once, while one lives: a line of its own
// after "brellix: " ("stopped at once: ..."). With `atOnce` the first interrupt already ends
// the program: for work that only reads, which has nothing to leave sound. The note of the scope
// around it comes back when it ends.
class AtOnceNote {
 public:
  explicit AtOnceNote(const std::string& text, bool atOnce = false);
  ~AtOnceNote();
  AtOnceNote(const AtOnceNote&) = delete;
  AtOnceNote& operator=(const AtOnceNote&) = delete;

 private:
  std::string line_;  // "brellix: ...\n", as written
  const char* previous_;
  bool previousAtOnce_;
};

// The scope of a command that ends at an interrupt as its way to stop (read, stream, watch,
// terminal, dashboard). While one lives, a closed output pipe no longer kills the program: the
// command sees it and ends. Requested() is InterruptRequested(). The interrupts that came while
// one lived are spent when it ends: they ended that command, and a chain goes on after it.
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  static bool Requested() { return InterruptRequested(); }

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace brellix::cli
