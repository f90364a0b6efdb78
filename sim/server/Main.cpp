// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// brellix-sim: a simulated force/torque controller on a pseudo-terminal or a TCP port.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "SimProgram.h"
#include "SimServer.h"
#include "sim/ControllerModel.h"
#include "sim/SimOptions.h"

namespace {

// A value in the option text needs quotes when it holds the separator.
std::string Item(std::string_view name, const std::string& value) {
  std::string item(name);
  item += "=";
  // A value "a,b" for fault-after becomes fault-after="a,b", which stays one item when the text is
  // split.
  item += value.find(',') == std::string::npos ? value : "\"" + value + "\"";
  return item;
}

}  // namespace

// Gathers the command line into one option text, so that flags and --options go through the same
// ParseSimOptions, then serves a model made from the result. Returns 2 for a bad choice of
// transport or bad options, CLI11's own status when parsing stops, and otherwise what the server
// returns.
int brellix::sim::RunSimServer(const std::vector<std::string>& arguments) {
  using brellix::sim::SimOptionTable;
  // A pseudo-terminal is something only Linux makes: elsewhere the help offers TCP alone.
  const bool servesPty = SimServer::ServesPty();
  CLI::App app{servesPty ? "A simulated force/torque controller that speaks the controller's "
                           "serial protocol.\n"
                           "Prints the device path (or HOST:PORT) on its first line, then serves "
                           "until interrupted\nor, when its standard input is a pipe, until that "
                           "closes. A terminal or /dev/null as\nstandard input is not read: "
                           "brellix-sim --pty & serves in the background."
                         : "A simulated force/torque controller that speaks the controller's "
                           "serial protocol on TCP.\n"
                           "Prints HOST:PORT on its first line, then serves until interrupted or, "
                           "when its\nstandard input is a pipe, until that closes.",
               "brellix-sim"};
  // A value such as /srv/sim.log is no Windows-style option.
  app.allow_windows_style_options(false);
  // CLI11 keeps references to these variables and fills them during the parse, so they must live
  // until it is done. `pty` stays false where --pty is not offered.
  bool pty = false;
  std::string link;
  std::string tcp;
  std::string optionText;
  bool ignoreStdin = false;
  if (servesPty) {
    app.add_flag("--pty", pty, "serve on a new pseudo-terminal");
    app.add_option("--link", link, "also make PATH a symbolic link to the pseudo-terminal")
        ->option_text("PATH");
  }
  app.add_option("--tcp", tcp, "serve one client at a time on HOST:PORT (port 0: any free one)")
      ->option_text("HOST:PORT");
  app.add_option("--options", optionText, "options in the text form of a sim: port name")
      ->option_text("TEXT");
  app.add_flag("--ignore-stdin", ignoreStdin,
               "keep serving when standard input closes, also when it is a pipe");

  // Every simulator option, as a flag of the same name.
  std::map<std::string, std::vector<std::string>> values;
  // References to the elements of both maps are handed to CLI11 while more are being added;
  // std::map never moves its elements, so they stay valid.
  std::map<std::string, bool> flags;
  for (const auto& info : SimOptionTable()) {
    std::string flag = "--" + std::string(info.name);
    std::string help(info.help);
    if (info.valueName.empty()) {
      app.add_flag(flag, flags[std::string(info.name)], help);
    } else if (info.repeatable) {
      // Each use of the flag takes one value and take_all gathers them, so a word after the value
      // is not swallowed as a second one.
      app.add_option(flag, values[std::string(info.name)], help + " (repeatable)")
          ->option_text(std::string(info.valueName))
          ->take_all()
          ->allow_extra_args(false);
    } else {
      // The single value goes into a vector as well, so the loop that builds the text treats both
      // kinds alike.
      app.add_option(flag, values[std::string(info.name)], help)
          ->option_text(std::string(info.valueName))
          ->expected(1);
    }
  }
  try {
    // CLI11 takes the arguments last first, without the program's name.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    // The name came first and is last once reversed: {"brellix-sim", "--pty"} becomes {"--pty",
    // "brellix-sim"}, then {"--pty"}.
    if (!reversed.empty()) reversed.pop_back();
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // A request for help arrives here as well, since CLI11 throws for it; exit prints the help or
    // the error and gives the matching status.
    return app.exit(e);
  }

  // True when both or neither are given: with --pty alone the test is true == false, and with
  // --tcp alone false == true, so both of those go on.
  if (pty == !tcp.empty()) {
    std::fprintf(stderr, servesPty
                             ? "brellix-sim: give exactly one of --pty and --tcp (see --help)\n"
                             : "brellix-sim: give --tcp HOST:PORT (see --help)\n");
    return 2;
  }
  std::string text = optionText;
  for (const auto& info : SimOptionTable()) {
    std::string name(info.name);
    // An option is registered in just one of the two maps; looking it up in the other inserts
    // false or an empty list, which adds nothing to the text.
    if (flags[name]) text += (text.empty() ? "" : ",") + name;
    for (const std::string& value : values[name]) {
      text += (text.empty() ? "" : ",") + Item(name, value);
    }
  }
  SimOptions options;
  try {
    options = ParseSimOptions(text);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "brellix-sim: %s\n", e.what());
    return 2;
  }
  // The server keeps a reference to the model, so the model is declared first and destroyed last.
  ControllerModel model(options);
  SimServer server(model, !ignoreStdin);
  return pty ? server.ServePty(link) : server.ServeTcp(tcp);
}
