// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "SimProgram.h"

int main(int argc, char** argv) {
  return brellix::sim::RunSimServer(std::vector<std::string>(argv, argv + argc));
}
