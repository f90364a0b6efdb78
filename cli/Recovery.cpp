// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Recovery.h"

#include "Interrupt.h"
#include "Output.h"
#include "brellix/Controller.h"
#include "brellix/ErrorNumbers.h"

namespace brellix::cli {
namespace {

// Lists what is allowed, not what is special, so a character nobody thought of gets quoted. An
// empty word is not plain: unquoted it would vanish from the command line, so ShellWord gives ''.
bool PlainShellWord(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '_' || c == '-' || c == ':' || c == ',' ||
                       c == '=' || c == '+' || c == '@' || c == '%';
    if (!plain) return false;
  }
  return true;
}

std::string Quoted(const Session& session, const std::vector<std::string>& words) {
  return "`" + CommandFor(session.Options(), words) + "`";
}

}  // namespace

std::string ShellWord(const std::string& word) {
  if (PlainShellWord(word)) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one and
  // opens them again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string CommandFor(const GlobalOptions& options, const std::vector<std::string>& words) {
  std::string command = "brellix --port " + ShellWord(options.port);
  if (!options.options.empty()) command += " --options " + ShellWord(options.options);
  if (options.timeout) command += " --timeout " + Shortest(*options.timeout);
  if (options.virtualClock) command += " --virtual-clock";
  if (options.unlockCodeGiven) command += " --unlock-code CODE";
  for (const std::string& word : words) command += " " + ShellWord(word);
  return command;
}

int RunLongWrite(Session& session, Controller& controller, const LongWrite& write,
                 const std::function<int()>& body) {
  const std::string run = write.onlyReads ? "; to run it again: " : ": run ";
  // The whole text, command included, is built before the write begins, since a second interrupt
  // leaves no time to work it out.
  AtOnceNote note((write.onlyReads ? write.leftAtOnce : "stopped at once: " + write.leftAtOnce) +
                      run + Quoted(session, write.recovery),
                  write.onlyReads);
  // Clears the interrupt target on every way out, by return or by exception, so an interrupt that
  // comes later does not reach for this controller.
  struct Target {
    explicit Target(Controller& c) { InterruptTarget(&c); }
    ~Target() { InterruptTarget(nullptr); }
  } target(controller);
  try {
    return body();
  } catch (const automation::Error& e) {
    // Only a stop by interrupt is handled here; any other error goes on to the caller unchanged.
    if (e.Number() != errc::kInterrupted) throw;
    // Asked only now, because the right command can depend on how far the write got. Without such
    // a function the fixed words serve both cases.
    const std::vector<std::string> words =
        write.recoveryAfterStop ? write.recoveryAfterStop() : write.recovery;
    Note("interrupted: " + e.Detail() + ": run " + Quoted(session, words));
    // 128 plus 2, the number of SIGINT.
    return 130;
  }
}

}  // namespace brellix::cli
