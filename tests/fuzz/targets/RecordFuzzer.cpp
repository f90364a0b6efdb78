// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The single record read, QuickData, in every data mode, data type, axis choice, field width and
// checksum setting, against a line that plays the fuzz input.
#include "ConfigInternals.h"
#include "ControllerInternals.h"
#include "FuzzLine.h"
#include "RecordFormat.h"
#include "automation/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  brellix::fuzzing::FuzzLine line;
  brellix::fuzzing::ChooseRecordFormat(input, line.C());
  const int reads = input.ConsumeIntegralInRange(1, 3);
  line.Play(input);
  for (int i = 0; i < reads; ++i) {
    try {
      line.C().QuickData();
    } catch (const automation::Error&) {
    }
  }
  return 0;
}
