// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <array>

#include "ConfigInternals.h"
#include "ControllerInternals.h"
#include "brellix/Controller.h"

namespace brellix::fuzzing {

// A data format the object assumes, taken from the input: the mode, the data type (the three
// the controller has, and one it has not), the enabled axes, the field width of the generation
// and whether a restart told it, and the checksum.
inline void ChooseRecordFormat(FuzzedDataProvider& input, Controller& c) {
  ControllerInternals::SetDataMode(c, input.ConsumeBool() ? 1 : 0);
  ConfigInternals::SetDataType(c, input.ConsumeIntegralInRange(0, 3));
  ConfigInternals::SetCheckSumOn(c, input.ConsumeBool());
  const auto mask = input.ConsumeIntegral<std::uint8_t>();
  std::array<bool, 8> axes{};
  for (int i = 0; i < 8; ++i) axes[static_cast<std::size_t>(i)] = (mask >> i) & 1;
  ConfigInternals::SetAxisEnabled(c, axes);
  const int wide = input.ConsumeBool() ? 1 : 0;
  if (input.ConsumeBool()) {
    ControllerInternals::SetControllerVersionFlag(c, wide);  // as a restart told it
  } else {
    ConfigInternals::SetControllerVersionFlag(c, wide);
  }
}

}  // namespace brellix::fuzzing
