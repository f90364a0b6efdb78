// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The controller created by its class name, as a host that links nothing of Brellix does: the
// DLL is found where Windows programs keep their libraries (this program's folder, PATH), never
// in the current folder. Prints "record from PORT: status fx fy fz tx ty tz" for a few records,
// then, given a calibration file, stores its calibration information in the active tool frame
// and prints the serial number the controller then reports: a member that needs libcalvex,
// after the COM port has waited for its events many times (where wine's loader would hang if
// the library were loaded only now).
#include <automation/Creation.h>
#include <brellix/ControllerInterface.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: create_by_name COMPORT [CALIBRATION-FILE]\n");
    return 2;
  }
  try {
    auto controller = automation::CreateObject<brellix::ControllerInterface>("Brellix.Controller");
    controller->OpenPort(argv[1]);
    for (int record = 0; record < 8; ++record) {
      controller->QuickData();
      std::printf("record from %s:", argv[1]);
      for (std::int16_t i = 0; i < 7; ++i) std::printf(" %d", controller->SensorDataRecord(i));
      std::printf("\n");
    }
    if (argc == 3) {
      controller->SetCalvex(argv[2]);
      std::printf("serial number: %s\n", controller->SerialNumber().c_str());
    }
    controller->ClosePort();
  } catch (const automation::Error& e) {
    std::fprintf(stderr, "create_by_name: %s\n", e.what());
    return 1;
  }
  return 0;
}
