// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The restart: Reset reading the banner, the firmware version, the start-up output and the
// calibration information after it, with or without the repair of corrupted memory, against a
// line that plays the fuzz input. The repairs' questions are answered No and their file dialogs
// choose nothing.
#include "FuzzLine.h"
#include "automation/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  brellix::fuzzing::FuzzLine line;
  line.C().RestoreMemory(input.ConsumeBool());
  line.Play(input);
  try {
    line.C().Reset();
  } catch (const automation::Error&) {
  }
  return 0;
}
