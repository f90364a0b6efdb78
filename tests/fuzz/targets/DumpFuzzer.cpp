// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The dump readers of the verification: CheckDumpValue on a dump of the fuzz input's own, and
// VerifyDownload reading every dump ("DS", "dg", "dd", "tf", "qc") from a line that plays it,
// against a calibration file's values, on either generation.
#include <array>
#include <string>

#include "FuzzLine.h"
#include "automation/Error.h"
#include "calibration/CalFileSnapshot.h"
#include "calibration/CalTransfer.h"
#include "calibration/TransferProcedures.h"
#include "ui/SilentProgressView.h"

namespace {

using brellix::calibration::CalFileSnapshot;

// The values of a calibration file the controller could take, with the integer matrix computed.
CalFileSnapshot TestFile() {
  CalFileSnapshot file;
  file.serialNumber = "FT4321";
  file.countsPerForce = 40;
  file.countsPerTorque = 1000;
  file.maxForce = 580;
  file.maxTorque = 20;
  file.numGages = 6;
  file.biasVector = {12, -8, 31, -4, 1, 0, 0, 0};
  file.unbiasedVector = {120, -85, 310, -42, 17, 3, 0, 0};
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) file.matrix[r][g] = r == g ? 1.6 : 0.05 * (g - r);
  }
  file.maxAbsEntry = 1.6;
  file.thermistor = 2070;
  file.biasSlope = {-3, 5, 0, 12, -7, 2};
  file.gainSlope = 10;
  brellix::calibration::ComputeIntegerMatrix(file);
  return file;
}

// The keys the verification looks up, and one it never does.
const std::array<const char*, 10> kKeys = {
    "Fscalar = ", "Tscalar = ", "Fcounts = ", "Tcounts = ", "Frated = ",
    "Btemp = ",   "Number = ",  "0:",         "  1      0", "="};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  brellix::fuzzing::FuzzLine line;
  brellix::calibration::Generation generation;
  generation.firmware = input.ConsumeBool() ? brellix::link::Generation::Firmware::Newer
                                            : brellix::link::Generation::Firmware::Older;
  generation.sixteenBitMatrix = input.ConsumeBool();
  brellix::calibration::CalTransfer transfer(line.Clock(), line.Ui(), generation);
  transfer.BindCalPort(line.Port());
  transfer.calFile = TestFile();
  brellix::SilentProgressView progress;
  try {
    if (input.ConsumeBool()) {
      const std::string key = kKeys[input.ConsumeIntegralInRange<std::size_t>(0, kKeys.size() - 1)];
      const double expected = input.ConsumeFloatingPoint<double>();
      const bool tolerant = input.ConsumeBool();
      const bool atLineStart = input.ConsumeBool();
      brellix::calibration::CheckDumpValue(transfer, input.ConsumeRemainingBytesAsString(), key,
                                           expected, tolerant, atLineStart);
    } else {
      line.Play(input);
      brellix::calibration::VerifyDownload(transfer, progress);
    }
  } catch (const automation::Error&) {
  }
  return 0;
}
