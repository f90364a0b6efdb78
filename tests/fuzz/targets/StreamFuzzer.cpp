// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The stream: StartStreaming, a few ReadStreaming and StopStreaming in every data mode, data type,
// axis choice, field width, checksum and line-feed setting, against a line that plays the fuzz
// input.
#include "ConfigInternals.h"
#include "FuzzLine.h"
#include "RecordFormat.h"
#include "automation/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  brellix::fuzzing::FuzzLine line;
  brellix::Controller& c = line.C();
  brellix::fuzzing::ChooseRecordFormat(input, c);
  brellix::ConfigInternals::LfEnabledCache(c).Set(input.ConsumeBool());
  const int reads = input.ConsumeIntegralInRange(1, 8);
  line.Play(input);
  try {
    c.StartStreaming();
    for (int i = 0; i < reads; ++i) c.ReadStreaming();
  } catch (const automation::Error&) {
  }
  try {
    c.StopStreaming();
  } catch (const automation::Error&) {
  }
  return 0;
}
