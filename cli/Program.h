// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>
#include <vector>

namespace brellix::cli {

// The whole command: `arguments` as the command line gave them, the program's name first, in
// UTF-8. Returns the exit status. Each system's entry point (posix/, windows/) calls it.
int Main(const std::vector<std::string>& arguments);

}  // namespace brellix::cli
