// brellix: every capability of the library from a shell. Data goes to standard output,
// messages and progress to standard error; the exit status is 0 when the command did what it
// was asked, 1 when the controller, the port or a file failed, 2 when the command line is wrong.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "Commands.h"
#include "Output.h"
#include "Settings.h"
#include "brellix/UnlockCode.h"
#include "sim/SimBackend.h"
#include "sim/SimOptions.h"

namespace brellix::cli {
namespace {

std::string Column(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + "  " : text + std::string(width - text.size(), ' ');
}

std::string Footer() {
  std::string out;
  out +=
      "\nPorts (--port NAME, or the environment variable BRELLIX_PORT):\n"
      "  /dev/ttyUSB0, /dev/pts/3   a serial device or pseudo-terminal (--options 9600,n,8,1)\n"
      "  tcp://HOST:PORT            a serial device server speaking raw TCP (ser2net and the "
      "like)\n"
      "  sim:[OPTIONS]              a simulated controller inside this program; OPTIONS are\n"
      "                             name[=value] items split by commas, e.g.\n"
      "                             sim:firmware=5.20  or  sim:loaded,noise=3\n"
      "Simulator options:\n";
  for (const sim::SimOptionInfo& option : sim::SimOptionTable()) {
    std::string name = std::string(option.name);
    if (!option.valueName.empty()) name += "=" + std::string(option.valueName);
    out += "  " + Column(name, 27) + std::string(option.help) +
           (option.repeatable ? " (repeatable)" : "") + "\n";
  }
  out += "\nSettings (get NAME..., set NAME VALUE):\n";
  for (const Setting& setting : Settings()) {
    out += "  " + Column(setting.name, 18) + Column(setting.values, 24) + setting.help + "\n";
  }
  out +=
      "\nEvery command but ports and calfile opens the port and restarts the controller first\n"
      "(Reset) unless --no-reset is given. A restart loads the permanent memory and runs the\n"
      "start-up buffer, and the data format (data-mode, data-type, checksum, axes) goes back to\n"
      "what the start-up buffer sets: a setting made with set lasts until the next restart. Run\n"
      "later commands with --no-reset, or keep the setting with memory store.\n"
      "\nQuestions (a corrupted memory to repair, a download method) are asked at the terminal;\n"
      "--yes or --no answers them all, and without a terminal the answer is No. --repair-file\n"
      "names the file a repair asks for.\n"
      "\nOutput: data on standard output (JSON with --json, keys named after the library's\n"
      "members: firmware_version, active_frame, records with status and fx..tz), messages and\n"
      "progress on standard error.\n"
      "Exit status: 0 done; 1 the controller, the port or a file failed, shown as\n"
      "  brellix: error 0x800409AD: The Controller is Off or Not Responding\n"
      "2 the command line is wrong.\n"
      "\nExamples:\n"
      "  brellix ports\n"
      "  brellix --port /dev/ttyUSB0 info\n"
      "  brellix --port sim: read -n 5 --units cal\n"
      "  brellix --port /dev/ttyUSB0 stream --duration 10 --csv run.csv\n"
      "  brellix --port /dev/ttyUSB0 --json stream --count 100 | jq .fz\n"
      "  brellix --port /dev/ttyUSB0 set sample-frequency 500 &&\n"
      "    brellix --port /dev/ttyUSB0 --no-reset memory store\n"
      "  brellix --port /dev/ttyUSB0 --trace line.log send QC\n"
      "  brellix --port /dev/ttyUSB0 calibration download FT1234.dat --json\n"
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

// Options that come before (or after) the command.
void AddGlobalOptions(CLI::App& app, GlobalOptions& o, double& timeout, std::string& unlockCode) {
  app.add_option("-p,--port", o.port,
                 "The controller's port: a device, tcp://host:port, or sim:[OPTIONS]")
      ->envname("BRELLIX_PORT");
  app.add_option("--options", o.options, "Line settings of a serial device, e.g. 9600,n,8,1");
  app.add_flag("--no-reset", o.noReset, "Open the port without restarting the controller");
  app.add_option("--timeout", timeout, "Read time-out of the port in seconds (default 0.35)")
      ->check(CLI::PositiveNumber);
  CLI::Option* yes = app.add_flag("-y,--yes", o.yes, "Answer Yes to every question");
  CLI::Option* no = app.add_flag("--no", o.no, "Answer No to every question");
  yes->excludes(no);
  app.add_option("--repair-file", o.repairFile,
                 "The file a repair asks for: a calibration file (.dat) for corrupted memory, a "
                 "microcode file (.mot) for corrupted microcode")
      ->check(CLI::ExistingFile);
  app.add_option("--unlock-code", unlockCode,
                 "The code that unlocks protected commands (ten characters)");
  app.add_option("--trace", o.trace,
                 "Write every byte sent and received to FILE (- for standard error), "
                 "timestamped, control characters by name, the unlock code masked");
  app.add_flag("--json", o.json,
               "Machine-readable output (JSON) for every command that prints data");
  app.add_flag("--virtual-clock", o.virtualClock,
               "With a sim: port only: the protocol's pauses cost no time (a calibration "
               "download takes a moment instead of a minute)");
}

int Run(int argc, char** argv) {
  CLI::App app{"brellix: drive a six-axis force/torque sensor controller from a shell.", "brellix"};
  app.set_version_flag("--version", BRELLIX_CLI_VERSION);
  // At most one command. A missing one is reported below, so that an unknown word is named as
  // unexpected instead of being taken for a missing command.
  app.require_subcommand(0, 1);
  app.fallthrough();
  app.get_formatter()->column_width(30);

  Cli cli;
  double timeout = 0.0;
  std::string unlockCode;
  AddGlobalOptions(app, cli.options, timeout, unlockCode);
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
  // Set after the commands were added, so that they do not take the long text over.
  app.footer(Footer());
  SetCommandFooters(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    std::fprintf(stderr, "brellix: %s\nRun 'brellix --help' for the commands and options.\n",
                 e.what());
    return 2;
  }
  if (app.get_option("--timeout")->count() > 0) cli.options.timeout = timeout;
  if (!cli.action) {
    std::fprintf(stderr,
                 "brellix: no command given\nRun 'brellix --help' for the commands and options.\n");
    return 2;
  }

  try {
    if (app.get_option("--unlock-code")->count() > 0) {
      try {
        SetUnlockCode(unlockCode);
      } catch (const automation::Error& e) {
        throw UsageError("--unlock-code: " + e.Description());
      }
    }
    sim::RegisterSimBackend();
    Session session(cli.options);
    return cli.action(session);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "brellix: %s\n", e.what());
    return 2;
  } catch (const automation::Error& e) {
    std::fprintf(stderr, "brellix: %s\n", ErrorText(e).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brellix: error: %s\n", e.what());
    return 1;
  }
}

}  // namespace
}  // namespace brellix::cli

int main(int argc, char** argv) {
  return brellix::cli::Run(argc, argv);
}
