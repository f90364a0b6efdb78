// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

// What the help says that differs per system: the names of its serial ports and the examples
// that use them. One file per system (posix/, windows/).
namespace brellix::cli {

// The help's lines for serial ports, each "  NAMES   what they are\n".
std::string SerialPortHelp();
// A serial port as the examples name it: "/dev/ttyUSB0", "COM7".
std::string ExamplePort();
// The help of --port.
std::string PortOptionHelp();
// Where the upload log goes when no folder is named, for the help of --log-dir.
std::string DefaultLogFolderHelp();
// Examples that only this system has, each "  brellix ...\n"; `port` is ExamplePort().
std::string SystemExamples(const std::string& port);

}  // namespace brellix::cli
