// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// brellix: every capability of the library from a shell. Data goes to standard output,
// messages and progress to standard error; the exit status is 0 when the command did what it
// was asked, 1 when the controller, the port or a file failed, 2 when the command line is wrong.
// Commands joined by a standalone "+" run in order on one open port.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Chain.h"
#include "Commands.h"
#include "Interrupt.h"
#include "NumberChecks.h"
#include "Output.h"
#include "PlatformHelp.h"
#include "Program.h"
#include "Recovery.h"
#include "Settings.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/UnlockCode.h"
#include "sim/SimBackend.h"
#include "sim/SimOptions.h"

namespace brellix::cli {
namespace {

std::string Column(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + "  " : text + std::string(width - text.size(), ' ');
}

std::string Footer() {
  const std::string port = ExamplePort();
  std::string out;
  out += "\nPorts (--port NAME, or the environment variable BRELLIX_PORT):\n" + SerialPortHelp() +
         "  tcp://HOST:PORT            a serial device server speaking raw TCP (ser2net and the "
         "like)\n"
         "  sim:[OPTIONS]              a simulated controller inside this program; OPTIONS are\n"
         "                             name[=value] items split by commas, e.g.\n"
         "                             sim:firmware=5.20  or  sim:loaded,noise=3\n"
         "Simulator options:\n";
  for (const auto* table : {&sim::SimOptionTable(), &sim::SimPortOptionTable()}) {
    for (const sim::SimOptionInfo& option : *table) {
      std::string name = std::string(option.name);
      if (!option.valueName.empty()) name += "=" + std::string(option.valueName);
      out += "  " + Column(name, 27) + std::string(option.help) +
             (option.repeatable ? " (repeatable)" : "") + "\n";
    }
  }
  out += "\nSettings (get NAME..., set NAME VALUE):\n";
  for (const Setting& setting : Settings()) {
    out += "  " + Column(setting.name, 18) + Column(setting.values, 24) + setting.help + "\n";
  }
  out +=
      "\nSeveral commands in one run: join them with a standalone +, e.g.\n"
      "  brellix --port P bias + set sample-frequency 500 + stream --count 1000 --csv run.csv\n"
      "They run in order on one open port and one restart; the first that fails ends the run\n"
      "with its exit status, and the commands after it do not run. Global options hold for the\n"
      "whole chain. A + meant as an argument goes after --: send -- + sends a plus sign.\n"
      "\nEvery command but ports, calfile and flash --check needs the port: the first one opens\n"
      "it and restarts the controller (Reset) unless --no-reset is given. A restart loads the\n"
      "permanent memory and runs the start-up buffer, and the data format (data-mode,\n"
      "data-type, checksum, axes) goes back to what the start-up buffer sets: a setting made\n"
      "with set, or a bias, lasts until the next restart. Chain the commands that build on it\n"
      "(bias + read), or keep a setting with memory store.\n"
      "\nQuestions (a corrupted memory to repair, a download method) are asked at the terminal;\n"
      "--yes or --no answers them all, and without a terminal the answer is No. --repair-file\n"
      "names the file a repair asks for.\n"
      "\nOutput: data on standard output (JSON with --json, keys named after the library's\n"
      "members: firmware_version, active_frame, records with status and fx..tz; get uses the\n"
      "setting names and the values set takes), messages and progress on standard error.\n"
      "stream --csv starts the file with # lines that say when, where and how it was recorded.\n"
      "Exit status: 0 done; 1 the controller, the port or a file failed, shown as\n"
      "  brellix: error 0x800409AD: The Controller is Off or Not Responding\n"
      "2 the command line is wrong; 130 interrupted (Ctrl-C, SIGTERM, SIGHUP): read and stream\n"
      "show what they read; a long write (calibration store, set-info, download, verify,\n"
      "flash) stops where the controller is sound and says which command brings it back; a\n"
      "second Ctrl-C ends at once, saying what it left.\n"
      "\nExamples:\n"
      "  brellix ports\n"
      "  brellix --port " +
      port +
      " info\n"
      "  brellix --port sim: read -n 5 --units cal\n"
      "  brellix --port " +
      port + " stream --duration 10 --csv run.csv\n" + SystemExamples(port) + "  brellix --port " +
      port +
      " bias + stream --count 1000 --csv run.csv\n"
      "  brellix --port " +
      port +
      " set sample-frequency 500 + memory store\n"
      "  brellix --port " +
      port +
      " --trace line.log send QC\n"
      "  brellix --port " +
      port +
      " calibration download FT1234.dat --json\n"
      "  brellix calfile show FT1234.dat --json\n";
  return out;
}

// Every command's help ends by pointing at the options and lists it shares with the others.
void SetCommandFooters(CLI::App& app) {
  for (CLI::App* sub : app.get_subcommands({})) {
    sub->footer(
        "\nGlobal options (--port, --no-reset, --timeout, --yes, --no, --trace, --json, ...) go "
        "before or after the command; brellix --help lists them with the ports, the settings "
        "and the exit status.");
    SetCommandFooters(*sub);
  }
}

// What the global options hold once every command of the chain has parsed.
struct Globals {
  GlobalOptions options;
  double timeout = 0.0;
  std::string unlockCode;
};

// Options that come before (or after) the command.
void AddGlobalOptions(CLI::App& app, Globals& g) {
  GlobalOptions& o = g.options;
  app.add_option("-p,--port", o.ports, PortOptionHelp())
      ->check(NotEmpty("a port name"))
      ->expected(1)
      // One name per --port: the word after it is the command, or another option.
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--options", o.options, "Line settings of a serial device, e.g. 9600,n,8,1");
  app.add_flag("--no-reset", o.noReset, "Open the port without restarting the controller");
  // A time-out under a millisecond would round to 0 ms, which the port takes as its default.
  app.add_option("--timeout", g.timeout, "Read time-out of the port in seconds (default 0.35)")
      ->check(Seconds(0.001, 3600));
  CLI::Option* yes = app.add_flag("-y,--yes", o.yes, "Answer Yes to every question");
  CLI::Option* no = app.add_flag("--no", o.no, "Answer No to every question");
  yes->excludes(no);
  app.add_option("--repair-file", o.repairFile,
                 "The file a repair asks for: a calibration file (.dat) for corrupted memory, a "
                 "microcode file (.mot) for corrupted microcode")
      ->check(ExistingFile());
  app.add_option("--unlock-code", g.unlockCode,
                 "The code that unlocks protected commands (ten characters)");
  app.add_option("--trace", o.trace,
                 "Write every byte sent and received to FILE (- for standard error), "
                 "timestamped, control characters by name, the unlock code masked")
      ->check(NotEmpty("a file name, or - for standard error"));
  app.add_flag("--json", o.json,
               "Machine-readable output (JSON) for every command that prints data");
  app.add_flag("--virtual-clock", o.virtualClock,
               "With a sim: port only: the protocol's pauses cost no time (a calibration "
               "download takes a moment instead of a minute)");
}

// The parser of one command of the chain. Each command has its own, so that its arguments and
// its action stay its own; the global options of all of them write to the one `globals`.
std::unique_ptr<CLI::App> MakeApp(Cli& cli, Globals& globals) {
  auto made = std::make_unique<CLI::App>(
      "brellix: drive a six-axis force/torque sensor controller from a shell.", "brellix");
  CLI::App& app = *made;
  // A file named /data/run.csv is a file, not a Windows-style option (every command inherits it).
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", BRELLIX_CLI_VERSION);
  // At most one command. A missing one is reported below, so that an unknown word is named as
  // unexpected instead of being taken for a missing command.
  app.require_subcommand(0, 1);
  app.fallthrough();
  app.get_formatter()->column_width(30);

  AddGlobalOptions(app, globals);
  AddPortsCommand(app, cli);
  AddInfoCommand(app, cli);
  AddRecordCommands(app, cli);
  AddStreamCommand(app, cli);
  AddWatchCommand(app, cli);
  AddSettingsCommands(app, cli);
  AddFrameCommands(app, cli);
  AddCalFileCommands(app, cli);
  AddCalibrationCommands(app, cli);
  AddConsoleCommands(app, cli);
  AddFlashCommand(app, cli);
#if BRELLIX_WITH_DASHBOARD
  AddDashboardCommand(app, cli);
#endif
  // Set after the commands were added, so that they do not take the long text over.
  app.footer(Footer());
  SetCommandFooters(app);
  return made;
}

// One command of the chain, parsed.
struct Link {
  std::vector<std::string> args;
  std::string name;  // the command's, as the messages show it
  Cli cli;
  std::unique_ptr<CLI::App> app;
};

int UsageFailure(const std::string& text, bool pointAtHelp) {
  Note(text);
  if (pointAtHelp) PrintError("Run 'brellix --help' for the commands and options.\n");
  return 2;
}

// Global options hold for the whole chain: one may be given with any of its commands, and more
// than once only with the same value.
void NoteGlobals(const CLI::App& app, std::map<std::string, std::vector<std::string>>& given) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->count() == 0) continue;
    auto [known, fresh] = given.emplace(option->get_name(), option->results());
    if (!fresh && known->second != option->results()) {
      throw UsageError(option->get_name() +
                       " is given twice with different values; global options hold for every "
                       "command of the chain");
    }
  }
}

// What to do about an error, when the command line has a way out of it.
std::string WayOut(const automation::Error& e, const GlobalOptions& options) {
  // The calibration information that a restart cannot read locks nothing out: the commands
  // that store it go on past that restart.
  if (e.Number() == errc::kCalibrationInfo) {
    return " To store it again, run `" + CommandFor(options, {"calibration", "store", "FILE"}) +
           "` with the transducer's calibration file as FILE.";
  }
  return "";
}

// Called while a failure is being handled: shows it and returns its exit status.
int ShowFailure(const GlobalOptions& options) {
  try {
    throw;
  } catch (const UsageError& e) {
    return UsageFailure(e.what(), false);
  } catch (const automation::Error& e) {
    // A long write stopped by an interrupt outside the commands that say how to go on.
    if (e.Number() == errc::kInterrupted) {
      Note("interrupted: " + e.Detail());
      return 130;
    }
    Note(ErrorText(e) + WayOut(e, options));
    return 1;
  } catch (const std::exception& e) {
    Note(std::string("error: ") + e.what());
    return 1;
  }
}

// Runs the commands in order on the one session; the first that fails ends the run, and so
// does an interrupt, once the command it came during has ended where it could.
int RunChain(Session& session, const std::vector<std::unique_ptr<Link>>& chain) {
  for (std::size_t i = 0; i < chain.size(); ++i) {
    int status = 0;
    try {
      status = chain[i]->cli.action(session);
    } catch (...) {
      status = ShowFailure(session.Options());
    }
    if (status == 0 && InterruptRequested()) {
      Note("interrupted" +
           std::string(chain.size() > 1 ? " at command " + std::to_string(i + 1) + " of " +
                                              std::to_string(chain.size())
                                        : "") +
           ", after the command had ended" +
           (i + 1 < chain.size() ? "; the commands after it did not run" : ""));
      return 130;
    }
    if (status == 0) continue;
    if (chain.size() > 1) {
      Note("stopped at command " + std::to_string(i + 1) + " of " + std::to_string(chain.size()) +
           " (" + CommandText(chain[i]->args, chain[i]->name) + ")" +
           (i + 1 < chain.size() ? "; the commands after it did not run" : ""));
    }
    return status;
  }
  return 0;
}

}  // namespace

int Main(const std::vector<std::string>& arguments) {
  const std::vector<std::vector<std::string>> commands = SplitChain(
      std::vector<std::string>(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end()));
  const bool chained = commands.size() > 1;
  Globals globals;
  std::map<std::string, std::vector<std::string>> given;
  std::vector<std::unique_ptr<Link>> chain;

  // Every command parses before the first runs: a mistake anywhere sends nothing.
  for (std::size_t i = 0; i < commands.size(); ++i) {
    auto link = std::make_unique<Link>();
    link->args = commands[i];
    link->app = MakeApp(link->cli, globals);
    try {
      // CLI11 takes the arguments last first.
      std::vector<std::string> reversed(link->args.rbegin(), link->args.rend());
      link->app->parse(reversed);
      NoteGlobals(*link->app, given);
    } catch (const CLI::ParseError& e) {
      if (e.get_exit_code() == 0) return link->app->exit(e);  // --help, --version
      std::string text = AsTyped(e.what(), *link->app, link->args);
      if (chained && dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
        text +=
            " (a standalone + separates commands; a + meant as an argument goes after --, "
            "as in send -- +)";
      }
      return UsageFailure(text, true);
    } catch (const UsageError& e) {
      return UsageFailure(e.what(), false);
    }
    if (!link->cli.action) {
      return UsageFailure(chained ? "no command given in part " + std::to_string(i + 1) +
                                        " of the chain: a + stands between two commands"
                                  : "no command given",
                          true);
    }
    for (const CLI::App* sub : link->app->get_subcommands()) link->name = sub->get_name();
    chain.push_back(std::move(link));
  }
  if (given.count("--yes") > 0 && given.count("--no") > 0) {
    return UsageFailure("--yes excludes --no", true);
  }
  GlobalOptions& options = globals.options;
  if (given.count("--timeout") > 0) options.timeout = globals.timeout;
  options.unlockCodeGiven = given.count("--unlock-code") > 0;
  if (!options.ports.empty()) {
    options.port = options.ports.front();
  } else if (const char* port = std::getenv("BRELLIX_PORT")) {
    options.port = port;
  }

  try {
    if (given.count("--unlock-code") > 0) {
      try {
        SetUnlockCode(globals.unlockCode);
      } catch (const automation::Error& e) {
        throw UsageError("--unlock-code: " + e.Description());
      }
    }
    sim::RegisterSimBackend();
    // From here an interrupt stops the work where it is sound, and a second ends it at once.
    InterruptHandling interrupts;
    Session session(options);
    return RunChain(session, chain);
  } catch (...) {
    return ShowFailure(options);
  }
}

}  // namespace brellix::cli
