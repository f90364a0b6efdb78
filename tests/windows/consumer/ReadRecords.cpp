// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// One record from the simulated controller inside this program, and one from the COM port
// named on the command line; each printed as "record from PORT: status fx fy fz tx ty tz".
#include <brellix/Controller.h>
#include <sim/SimBackend.h>

#include <cstdio>
#include <string>

namespace {

void ReadOne(const std::string& port) {
  brellix::Controller controller;
  controller.OpenPort(port);
  controller.QuickData();
  std::printf("record from %s:", port.c_str());
  for (std::int16_t i = 0; i < 7; ++i) std::printf(" %d", controller.SensorDataRecord(i));
  std::printf("\n");
  controller.ClosePort();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_records COMPORT\n");
    return 2;
  }
  brellix::sim::RegisterSimBackend();
  try {
    ReadOne("sim:");
    ReadOne(argv[1]);
  } catch (const automation::Error& e) {
    std::fprintf(stderr, "read_records: %s\n", e.what());
    return 1;
  }
  return 0;
}
