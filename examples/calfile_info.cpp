// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// calfile_info CALFILE: what a calibration file says about its transducer.
#include <automation/Error.h>
#include <calvex/CalvexWriter.h>

#include <iostream>

// Exits with 0 when the line was printed, 2 for a wrong number of arguments and 1 when an
// automation::Error was thrown. Messages go to standard error, so standard output carries nothing
// but the result.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: calfile_info CALFILE\n";
    return 2;
  }
  try {
    calvex::CalvexWriter file;
    file.Load(argv[1]);
    std::cout << "serial number " << file.SerialNumber() << ", " << file.CountsPerForce()
              << " counts per " << file.ForceUnits() << ", " << file.CountsPerTorque()
              << " counts per " << file.TorqueUnits() << "\n";
  } catch (const automation::Error& e) {
    std::cerr << "calfile_info: error " << e.Number() << ": " << e.Message() << "\n";
    return 1;
  }
  return 0;
}
