// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <string_view>

#include "CalvexWriterImpl.h"
#include "LoadFindings.h"
#include "TextInput.h"

namespace calvex {

// The words that open the sections after the header, by section number.
inline constexpr std::array<std::string_view, 10> kSectionKeywords = {
    "Calibration and verification", "UnbiasedVector", "BiasVectorString", "ADC/DAC",
    "Calibration Matrix",           "Thermistor",     "Gain Multiplier",  "HW Temp Comp",
    "Default Resolution",           "Axis Ranges",
};

// Reads the header and then every section of a calibration file into the model, setting what
// the file holds and nothing else; what it found of the values a controller needs goes to
// `findings` when given.
void ReadCalFile(CalvexWriterInterface& writer, TextInput& input, LoadFindings* findings = nullptr);

// Skips words up to the next section keyword and returns its section number, or -1 at the end
// of the input. When the words read hold several keywords the lowest number wins.
int FindNextSection(TextInput& input);

}  // namespace calvex
