// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "PlatformHelp.h"

namespace brellix::cli {

// Gives the POSIX wording of the help: fixed strings, except for the example command, which is
// built around a port.
std::string SerialPortHelp() {
  return "  /dev/ttyUSB0, /dev/pts/3   a serial device or pseudo-terminal (--options 9600,n,8,1)\n";
}

std::string ExamplePort() {
  return "/dev/ttyUSB0";
}

std::string PortOptionHelp() {
  return "The controller's port: a device, tcp://host:port, or sim:[OPTIONS]; BRELLIX_PORT when "
         "not given. stream and dashboard take it once for each controller";
}

std::string DefaultLogFolderHelp() {
  return "$XDG_STATE_HOME/brellix, or ~/.local/state/brellix";
}

// For "/dev/ttyUSB0" the line starts "brellix --port /dev/ttyUSB0 --json stream". It ends with a
// newline, as SerialPortHelp does; the other texts here do not.
std::string SystemExamples(const std::string& port) {
  return "  brellix --port " + port + " --json stream --count 100 | jq .fz\n";
}

}  // namespace brellix::cli
