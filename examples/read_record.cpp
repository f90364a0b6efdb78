// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// read_record PORT [CALFILE]: reads one record from the controller on PORT (a device such as
// /dev/ttyUSB0, a pseudo-terminal, tcp://host:port) and prints its status and FX..TZ in counts.
// Given a calibration file, it then checks that the controller holds that calibration.
#include <automation/Error.h>
#include <brellix/Controller.h>

#include <iostream>

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: read_record PORT [CALFILE]\n";
    return 2;
  }
  try {
    brellix::Controller controller;
    controller.OpenPort(argv[1]);  // restarts the controller, which tells its generation
    controller.QuickData();
    std::cout << "status " << controller.QueryErrorCode() << "  FX " << controller.Fx() << "  FY "
              << controller.Fy() << "  FZ " << controller.Fz() << "  TX " << controller.Tx()
              << "  TY " << controller.Ty() << "  TZ " << controller.Tz() << "\n";
    if (argc == 3) {
      // The calibration file is read by libcalvex, which libbrellix loads at run time.
      if (controller.VerifyCalibration(argv[2])) {
        std::cout << argv[2] << ": the controller holds this calibration\n";
      } else {
        std::cout << argv[2] << ": the controller holds another calibration ("
                  << controller.LastCalibrationResult().firstMismatch << ")\n";
      }
    }
    controller.ClosePort();
  } catch (const automation::Error& e) {
    std::cerr << "read_record: error " << e.Number() << ": " << e.Message() << "\n";
    return 1;
  }
  return 0;
}
