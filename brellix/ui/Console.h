// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <optional>
#include <string>

// What the terminal user interface needs of the console it runs in, one file per system:
// /dev/tty and termios on Linux, the Windows console (CONIN$, CONOUT$) on Windows.
namespace brellix::ui {

// Writes all of `text` to standard error; a console that went away takes nothing more.
void WriteToStandardError(const std::string& text);
// Whether standard error is a terminal, where a progress bar is redrawn in place.
bool StandardErrorIsConsole();
// The columns of the terminal on standard error; 0 when it does not say.
int StandardErrorColumns();
// Puts `prompt` to the person at the console (even while standard input and output are
// redirected) and returns the line typed, without its end. Nothing when the process has no
// console or no answer came within `seconds`.
std::optional<std::string> AskAtConsole(const std::string& prompt, double seconds);
// Whether `path` names a regular file.
bool IsRegularFile(const std::string& path);

}  // namespace brellix::ui
