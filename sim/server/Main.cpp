// brellix-sim: a simulated force/torque controller on a pseudo-terminal or a TCP port.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "SimServer.h"
#include "sim/ControllerModel.h"
#include "sim/SimOptions.h"

namespace {

// A value in the option text needs quotes when it holds the separator.
std::string Item(std::string_view name, const std::string& value) {
  std::string item(name);
  item += "=";
  item += value.find(',') == std::string::npos ? value : "\"" + value + "\"";
  return item;
}

}  // namespace

int main(int argc, char** argv) {
  using brellix::sim::SimOptionTable;
  CLI::App app{
      "A simulated force/torque controller that speaks the controller's serial protocol.\n"
      "Prints the device path (or HOST:PORT) on its first line, then serves until interrupted\n"
      "or, when its standard input is a pipe, until that closes. A terminal or /dev/null as\n"
      "standard input is not read: brellix-sim --pty & serves in the background.",
      "brellix-sim"};
  bool pty = false;
  std::string link;
  std::string tcp;
  std::string optionText;
  bool ignoreStdin = false;
  app.add_flag("--pty", pty, "serve on a new pseudo-terminal");
  app.add_option("--link", link, "also make PATH a symbolic link to the pseudo-terminal")
      ->option_text("PATH");
  app.add_option("--tcp", tcp, "serve one client at a time on HOST:PORT (port 0: any free one)")
      ->option_text("HOST:PORT");
  app.add_option("--options", optionText, "options in the text form of a sim: port name")
      ->option_text("TEXT");
  app.add_flag("--ignore-stdin", ignoreStdin,
               "keep serving when standard input closes, also when it is a pipe");

  // Every simulator option, as a flag of the same name.
  std::map<std::string, std::vector<std::string>> values;
  std::map<std::string, bool> flags;
  for (const auto& info : SimOptionTable()) {
    std::string flag = "--" + std::string(info.name);
    std::string help(info.help);
    if (info.valueName.empty()) {
      app.add_flag(flag, flags[std::string(info.name)], help);
    } else if (info.repeatable) {
      app.add_option(flag, values[std::string(info.name)], help + " (repeatable)")
          ->option_text(std::string(info.valueName))
          ->take_all()
          ->allow_extra_args(false);
    } else {
      app.add_option(flag, values[std::string(info.name)], help)
          ->option_text(std::string(info.valueName))
          ->expected(1);
    }
  }
  CLI11_PARSE(app, argc, argv);

  if (pty == !tcp.empty()) {
    std::fprintf(stderr, "brellix-sim: give exactly one of --pty and --tcp (see --help)\n");
    return 2;
  }
  std::string text = optionText;
  for (const auto& info : SimOptionTable()) {
    std::string name(info.name);
    if (flags[name]) text += (text.empty() ? "" : ",") + name;
    for (const std::string& value : values[name]) {
      text += (text.empty() ? "" : ",") + Item(name, value);
    }
  }
  brellix::sim::SimOptions options;
  try {
    options = brellix::sim::ParseSimOptions(text);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "brellix-sim: %s\n", e.what());
    return 2;
  }
  brellix::sim::ControllerModel model(options);
  brellix::sim::SimServer server(model, !ignoreStdin);
  return pty ? server.ServePty(link) : server.ServeTcp(tcp);
}
