// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Session.h"

namespace brellix::cli {

// One word of a command line as a POSIX shell takes it back: as it is when it is plain, else in
// single quotes.
std::string ShellWord(const std::string& word);

// The command a user types to reach the same controller and run `words` there: "brellix --port
// /dev/ttyUSB0 calibration store FT1234.dat", with the options that reach the controller kept
// (--options, --timeout, --virtual-clock; --unlock-code as a word to fill in, never the code).
std::string CommandFor(const GlobalOptions& options, const std::vector<std::string>& words);

// A long write of the controller that a command runs (a store of calibration information, a
// download, a verification, a microcode update).
struct LongWrite {
  // What a second interrupt, which ends the program at once, leaves: "the calibration
  // information of the active tool frame may be incomplete".
  std::string leftAtOnce;
  // A verification only reads: the first interrupt already ends it at once.
  bool onlyReads = false;
  // The words of the command that brings the controller back (after the global options):
  // after the program ended at once, and, when the outcome decides, after the write stopped.
  std::vector<std::string> recovery;
  std::function<std::vector<std::string>()> recoveryAfterStop;
};

// Runs `body`, the command's work around a long write of `controller`. An interrupt stops the
// write where the controller is sound (error 2492): the command then says in one line what the
// controller holds and which command brings it back, and ends with status 130.
int RunLongWrite(Session& session, Controller& controller, const LongWrite& write,
                 const std::function<int()>& body);

}  // namespace brellix::cli
