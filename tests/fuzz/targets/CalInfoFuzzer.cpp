// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The calibration information record reader: ReadCalibrationInfo on a controller of either
// generation (the "DX" text and "TT" on firmware 6.0 and later, the memory editor's address lines
// on older firmware, and the rated loads of "DS"), against a line that plays the fuzz input.
#include "ConfigInternals.h"
#include "ControllerInternals.h"
#include "FuzzLine.h"
#include "automation/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  brellix::fuzzing::FuzzLine line;
  brellix::Controller& c = line.C();
  const bool textRecord = input.ConsumeBool();
  brellix::ConfigInternals::SetSupports16Bit(c, textRecord ? 1 : 0);
  brellix::ControllerInternals::SetControllerVersionFlag(c, textRecord && input.ConsumeBool());
  brellix::ConfigInternals::SetCalInfoBaseAddress(c, 56552);
  brellix::ControllerInternals::SetDataMode(c, input.ConsumeBool() ? 1 : 0);
  if (input.ConsumeBool()) brellix::ConfigInternals::ActiveFrameCache(c).Set(0);
  line.Play(input);
  try {
    brellix::ConfigInternals::ReadCalibrationInfo(c);
  } catch (const automation::Error&) {
  }
  return 0;
}
