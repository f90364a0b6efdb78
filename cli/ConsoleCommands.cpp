// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// send, terminal: command lines the library has no member for.
#include <cstdio>
#include <iostream>
#include <memory>

#include "Commands.h"
#include "ControlNames.h"
#include "Interrupt.h"
#include "Output.h"
#include "Terminal.h"
#include "automation/Error.h"

namespace brellix::cli {
namespace {

void ShowReply(Session& session, const std::string& line, const std::string& reply) {
  if (session.Json()) {
    Json out = Json::MakeObject();
    out.Set("command", line);
    out.Set("reply", Json::Bytes(reply));
    PrintJsonLine(out);
  } else {
    PrintLine(ShowControlsByLine(reply));
  }
}

// An error from the command is not caught here and leaves through the caller, whereas RunTerminal
// reports it and goes on.
int RunSend(Session& session, const std::string& line) {
  Controller& c = session.Open();
  ShowReply(session, line, c.SendCommand(line));
  return 0;
}

constexpr const char* kTerminalHelp =
    "Each line is sent to the controller as one command and its reply is shown with control "
    "characters by name.\n"
    "  .read   show what the controller sent on its own (monitor reports, stream data)\n"
    "  .help   this text\n"
    "  .quit   leave (so do Ctrl-D and Ctrl-C)";

int RunTerminal(Session& session) {
  Controller& c = session.Open();
  InterruptScope interrupts;
  const bool person = StandardInputIsTerminal();
  if (person) {
    PrintError("brellix terminal on " + session.Options().port +
               "; .help for help, .quit to leave\n");
  }
  int failures = 0;
  std::string line;
  for (;;) {
    if (person) PrintError("> ");
    if (!std::getline(std::cin, line) || InterruptScope::Requested()) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == ".quit" || line == ".exit") break;
    if (line == ".help") {
      PrintError(std::string(kTerminalHelp) + "\n");
      continue;
    }
    if (line == ".read") {
      std::string waiting = c.ReadFromPort();
      if (!waiting.empty()) ShowReply(session, line, waiting);
      continue;
    }
    if (line.empty()) continue;
    std::string reply;
    try {
      reply = c.SendCommand(line);
    } catch (const automation::Error& e) {
      // A refused or unanswered command is part of a session at the console, not its end.
      ++failures;
      Note(ErrorText(e));
      continue;
    }
    // A reply that cannot be written ends the console (OutputOpen, or the failure's error).
    ShowReply(session, line, reply);
    if (!OutputOpen()) break;
  }
  if (person) PrintError("\n");
  // A script fed to the console learns from the status whether every line was taken.
  return failures == 0 || person ? 0 : 1;
}

}  // namespace

void AddConsoleCommands(CLI::App& app, Cli& cli) {
  // The parser writes LINE into this string after this function has returned, and the action reads
  // it later still, so the callbacks share its ownership.
  auto line = std::make_shared<std::string>();
  CLI::App* send = app.add_subcommand(
      "send",
      "Send one command line through the command transaction and print the reply, "
      "control characters by name");
  send->add_option("LINE", *line, "The command line, without its carriage return")->required();
  send->callback(
      [&cli, line] { cli.action = [line](Session& session) { return RunSend(session, *line); }; });

  CLI::App* terminal = app.add_subcommand(
      "terminal",
      "An interactive line console to the controller: each line typed is sent as a "
      "command and its reply shown (.help inside for more)");
  terminal->callback([&cli] { cli.action = RunTerminal; });
}

}  // namespace brellix::cli
