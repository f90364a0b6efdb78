// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The readback's dump readers: the force scale and the 48 matrix entries of the "DS" and "QC"
// dumps in the text layout of ASCII records and the byte layout of binary records, on their own
// (the input's text up to its first zero byte is the scale's dump, the rest the matrix dump) and
// through calibrationMatrix, and thermistorValue, against a line that plays the fuzz input.
#include <string>

#include "ConfigInternals.h"
#include "ControllerInternals.h"
#include "FuzzLine.h"
#include "automation/Error.h"
#include "calibration/MatrixDump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int what = input.ConsumeIntegralInRange(0, 3);
  try {
    if (what < 2) {
      const std::string text = input.ConsumeRemainingBytesAsString();
      const std::size_t cut = text.find('\0');
      const std::string scale = text.substr(0, cut);
      const std::string matrix = cut == std::string::npos ? std::string() : text.substr(cut + 1);
      if (what == 0) {
        brellix::calibration::ReadTextMatrixDump(matrix,
                                                 brellix::calibration::TextDumpScale(scale));
      } else {
        brellix::calibration::ReadBinaryMatrixDump(matrix,
                                                   brellix::calibration::BinaryDumpScale(scale));
      }
      return 0;
    }
    brellix::fuzzing::FuzzLine line;
    brellix::Controller& c = line.C();
    if (what == 2) {
      brellix::ControllerInternals::SetDataMode(c, input.ConsumeBool() ? 1 : 0);
      line.Play(input);
      c.calibrationMatrix(0, 0);
    } else {
      line.Play(input);
      c.thermistorValue();
    }
  } catch (const automation::Error&) {
  }
  return 0;
}
