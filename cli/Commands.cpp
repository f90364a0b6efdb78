// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Commands.h"

#include "Output.h"

namespace brellix::cli {

// Builds commands that do one thing and report it. Parsing only stores the action; running it
// calls act, notes done and returns 0, so a failure must leave act as an exception.
// AddControllerAction wraps its function to open the controller first, then relies on
// AddSessionAction.
void AddSessionAction(CLI::App& parent, Cli& cli, const std::string& name, const std::string& help,
                      std::function<void(Session&)> act, const std::string& done) {
  CLI::App* sub = parent.add_subcommand(name, help);
  sub->callback([&cli, act = std::move(act), done] {
    cli.action = [act, done](Session& session) {
      act(session);
      Note(done);
      return 0;
    };
  });
}

void AddControllerAction(CLI::App& parent, Cli& cli, const std::string& name,
                         const std::string& help, std::function<void(Controller&)> act,
                         const std::string& done) {
  AddSessionAction(
      parent, cli, name, help, [act = std::move(act)](Session& session) { act(session.Open()); },
      done);
}

}  // namespace brellix::cli
