// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Program.h"

int main(int argc, char** argv) {
  return brellix::cli::Main(std::vector<std::string>(argv, argv + argc));
}
