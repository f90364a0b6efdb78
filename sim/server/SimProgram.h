// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>
#include <vector>

namespace brellix::sim {

// brellix-sim with `arguments` as the command line gave them, its name first, in UTF-8. Returns
// the exit status. Each system's entry point (posix/, windows/) calls it.
int RunSimServer(const std::vector<std::string>& arguments);

}  // namespace brellix::sim
