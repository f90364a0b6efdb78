// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

#include "Session.h"

namespace brellix::cli {

// What the chosen command does once the whole command line has parsed; returns the exit
// status. Each command group adds its commands to the application and, when one of them is
// chosen, sets the action. Commands joined by "+" each have their own application and Cli, and
// their actions run in order on one Session.
struct Cli {
  std::function<int(Session&)> action;
};

// A command `name` under `parent` that runs `act` on the session and notes `done`.
void AddSessionAction(CLI::App& parent, Cli& cli, const std::string& name, const std::string& help,
                      std::function<void(Session&)> act, const std::string& done);
// A command `name` under `parent` that opens the controller, runs `act` on it and notes `done`.
void AddControllerAction(CLI::App& parent, Cli& cli, const std::string& name,
                         const std::string& help, std::function<void(Controller&)> act,
                         const std::string& done);

void AddPortsCommand(CLI::App& app, Cli& cli);
void AddInfoCommand(CLI::App& app, Cli& cli);
void AddRecordCommands(CLI::App& app, Cli& cli);  // read, bias, unbias, delete-biases, peaks
void AddStreamCommand(CLI::App& app, Cli& cli);
// calibration download, calibration verify
void AddCalibrationCommands(CLI::App& app, Cli& cli);
void AddWatchCommand(CLI::App& app, Cli& cli);
void AddSettingsCommands(CLI::App& app, Cli& cli);  // get, set
void AddFrameCommands(CLI::App& app, Cli& cli);     // frame, memory, reset, erase-monitors
void AddCalFileCommands(CLI::App& app, Cli& cli);   // calfile show, calfile copy
void AddConsoleCommands(CLI::App& app, Cli& cli);   // send, terminal
void AddFlashCommand(CLI::App& app, Cli& cli);      // flash, flash --check
void AddDashboardCommand(CLI::App& app, Cli& cli);  // dashboard (cli/dashboard/)

}  // namespace brellix::cli
