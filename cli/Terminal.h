// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdio>
#include <string_view>

// The command's standard streams: whether they are a terminal, how wide it is, and how text
// reaches them. One file per system (posix/, windows/).
namespace brellix::cli {

// Writes UTF-8 `text` to stdout or stderr and flushes it. A Windows console is written in its
// own characters (UTF-16), so that text that is not ASCII shows as it is; a pipe, a file and
// every terminal elsewhere get the bytes as they are. False, with errno set, when not all of it
// could be written.
bool WriteStandard(std::FILE* stream, std::string_view text);

bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();
// The columns of the terminal on standard output; 0 when it does not say.
int StandardOutputColumns();

}  // namespace brellix::cli
