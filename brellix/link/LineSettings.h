// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "link/LineSpeed.h"

namespace brellix {

enum class StopBits { kOne, kOneAndHalf, kTwo };

// The line settings of a port's options string "baud,parity,data bits,stop bits", for example
// "9600,n,8,1": parity n, e, o, m (mark) or s (space), 5 to 8 data bits, 1, 1.5 or 2 stop bits.
struct LineSettings {
  int baud = 9600;
  LineSpeed speed = kLineSpeed9600;
  char parity = 'n';
  int dataBits = 8;
  StopBits stopBits = StopBits::kOne;
};

// The settings an options string asks for; an empty string means 9600,n,8,1. Nothing when the
// string is malformed or asks for a setting this machine's serial lines cannot take; `why`
// then gets a sentence naming the field that is wrong.
std::optional<LineSettings> ParseLineSettings(std::string_view options, std::string* why = nullptr);

}  // namespace brellix
