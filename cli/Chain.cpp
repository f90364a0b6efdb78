// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Chain.h"

#include <algorithm>

namespace brellix::cli {

// Splits an invocation into its commands and turns one command back into text for messages. The
// result starts with one empty command, so no arguments still give one, and a leading, trailing or
// doubled "+" gives an empty one.
std::vector<std::vector<std::string>> SplitChain(const std::vector<std::string>& args) {
  std::vector<std::vector<std::string>> commands(1);
  bool literal = false;
  for (const std::string& arg : args) {
    if (!literal && arg == kChainSeparator) {
      commands.emplace_back();
      continue;
    }
    if (arg == "--") literal = true;
    commands.back().push_back(arg);
  }
  return commands;
}

std::string CommandText(const std::vector<std::string>& args, const std::string& name) {
  auto from = std::find(args.begin(), args.end(), name);
  if (from == args.end()) from = args.begin();
  std::string text;
  for (const std::string& arg : std::vector<std::string>(from, args.end())) {
    if (!text.empty()) text += ' ';
    // Empty arguments and those with blanks are quoted to stay visible: `send`, `a b` becomes
    // `send 'a b'`.
    text += arg.find_first_of(" \t") == std::string::npos && !arg.empty() ? arg : "'" + arg + "'";
  }
  return text;
}

}  // namespace brellix::cli
