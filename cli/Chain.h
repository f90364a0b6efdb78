// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>
#include <vector>

namespace brellix::cli {

// The separator of the commands in one invocation: `brellix --port P bias + read`.
inline constexpr const char* kChainSeparator = "+";

// The arguments after the program's name split at each standalone "+" into the arguments of one
// command each. A "--" ends the splitting: what follows it belongs to the command before it, so
// `send -- +` sends a plus sign.
std::vector<std::vector<std::string>> SplitChain(const std::vector<std::string>& args);

// The arguments of one command as one line of text from the command's name on (the global
// options before it left out), for messages about it.
std::string CommandText(const std::vector<std::string>& args, const std::string& name);

}  // namespace brellix::cli
