// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "PlatformHelp.h"

namespace brellix::cli {

// Gives the Windows wording of the help: fixed strings, except for the example command, which is
// built around a port.
std::string SerialPortHelp() {
  // After C++ escaping the last form prints as \\.\COM12, the device path Windows needs for port
  // numbers above 9.
  return "  COM7, COM7:, \\\\.\\COM12     a serial port, as Device Manager names it under \"Ports "
         "(COM & LPT)\"\n"
         "                             (--options 9600,n,8,1); brellix ports lists them\n";
}

std::string ExamplePort() {
  return "COM7";
}

std::string PortOptionHelp() {
  return "The controller's port: a COM port (COM7), tcp://host:port, or sim:[OPTIONS]; "
         "BRELLIX_PORT when not given. stream takes it once for each controller";
}

std::string DefaultLogFolderHelp() {
  return "%LOCALAPPDATA%\\Brellix\\logs";
}

std::string SystemExamples(const std::string& port) {
  // For "COM7" the line starts "brellix --port COM7 --json stream" and sends the records to a
  // file.
  return "  brellix --port " + port + " --json stream --count 100 > run.json\n";
}

}  // namespace brellix::cli
