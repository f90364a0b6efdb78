// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The command line as Windows holds it, in UTF-16: the narrow one would come in the system's
// code page, where a name like "Müller.dat" may not even be there to convert.
#include "Program.h"
#include "automation/WindowsText.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(automation::Narrow(argv[i]));
  return brellix::cli::Main(arguments);
}
