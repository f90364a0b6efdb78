// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The command line as Windows holds it, in UTF-16, whatever the system's code page.
#include "SimProgram.h"
#include "automation/WindowsText.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(automation::Narrow(argv[i]));
  return brellix::sim::RunSimServer(arguments);
}
