// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "brellix/Controller.h"

namespace brellix {
class CountingPort;
}  // namespace brellix

namespace brellix::cli {

// The options that come before the command.
struct GlobalOptions {
  std::string port;                // the controller's port: the first --port, or BRELLIX_PORT
  std::vector<std::string> ports;  // every --port given, in order
  std::string options;
  bool noReset = false;
  std::optional<double> timeout;
  bool yes = false;
  bool no = false;
  std::string repairFile;
  std::string trace;
  bool json = false;
  bool virtualClock = false;     // a sim: port on a clock that moves only when the protocol waits
  bool unlockCodeGiven = false;  // --unlock-code: a recovery command names it, not its code
};

// The same options for the one port `port` of several.
GlobalOptions ForOnePort(const GlobalOptions& options, const std::string& port);

// The ports of a command that takes several controllers (stream, dashboard): `own` when the
// command has its own --port options, else every global --port, else BRELLIX_PORT. Refuses
// none, a port given twice, and --trace with several (one trace file holds one line).
std::vector<std::string> SeveralPorts(const GlobalOptions& options,
                                      const std::vector<std::string>& own = {});

// A command line that parsed but asks for something that cannot be: exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Refuses a command that needs the tool frame's calibration information on a controller that was
// not restarted in this run: the restart's banner tells the firmware generation, and without it
// the information would be looked for in the wrong place and reported missing.
void RequireGeneration(const Controller& controller);

// One run of the command, every command of a chain in it: the options, and the controller on
// the chosen port once a command asks for it. The port is traced when --trace is given, and
// counted for the stream summary. What a recording must tell about the run (the banner, the
// biases) is kept here, since an earlier command of the chain may have done it.
class Session {
 public:
  explicit Session(GlobalOptions options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const GlobalOptions& Options() const { return options_; }
  bool Json() const { return options_.json; }

  // The controller, its port opened; restarted on opening unless --no-reset (or `reset` false).
  // Later calls return the same controller as it is. A command of one controller refuses
  // several --port options here.
  Controller& Open();
  Controller& Open(bool reset);
  // The controller for a command that stores the calibration information (store, set-info,
  // download): a restart that cannot read the information it is to store goes on, since the
  // generation it tells is all the store needs, and says so. Without that, a record left
  // incomplete (a store that was killed) would lock out the very commands that mend it.
  Controller& OpenToStore();

  // The ports of a command that records several controllers at once, and the session of each:
  // with several --port options one Session per port, made on first use and kept for the rest
  // of the chain, so that each controller is opened and restarted once; with one, this one.
  std::size_t PortCount() const;
  Session& ForPort(std::size_t index);

  // Restarts the open controller (Reset) and keeps its banner; with `mayMissCalInfo` a
  // restart that fails only at the calibration information (2481) goes on, with a note.
  std::string Reset(bool mayMissCalInfo = false);
  // The firmware version as the last restart's banner wrote it ("5.20"); empty without one.
  const std::string& FirmwareText() const { return firmwareText_; }

  // Notes a bias command run on the controller ("bias", "unbias", "delete-biases").
  void NoteBias(const std::string& command) { biasCommands_.push_back(command); }
  // The bias commands of this run, in order.
  const std::vector<std::string>& BiasCommands() const { return biasCommands_; }

  // Bytes the controller has taken from the line so far, and those it has sent.
  std::uint64_t ReceivedBytes() const;
  std::uint64_t SentBytes() const;

 private:
  GlobalOptions options_;
  std::unique_ptr<Controller> controller_;
  CountingPort* counter_ = nullptr;
  std::string firmwareText_;
  std::vector<std::string> biasCommands_;
  std::vector<std::unique_ptr<Session>> perPort_;
};

}  // namespace brellix::cli
