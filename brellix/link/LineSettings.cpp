// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/LineSettings.h"

#include <charconv>
#include <vector>

namespace brellix {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The fields are views into `s`, so they live only as long as the caller's text. There is one more
// field than there are commas: "9600,n,8," gives four, the last empty, and an empty `s` gives one
// empty field.
std::vector<std::string_view> SplitFields(std::string_view s) {
  std::vector<std::string_view> fields;
  for (;;) {
    auto comma = s.find(',');
    // With no comma left, `comma` is npos and substr takes the whole rest, so the last field is
    // stored before the return.
    fields.push_back(Trim(s.substr(0, comma)));
    if (comma == std::string_view::npos) return fields;
    s.remove_prefix(comma + 1);
  }
}

// The whole of `s` must be the number: "8x" stops short of the end and a value too big for int
// sets `ec`, so both give nothing. A leading '-' is accepted, which leaves the range to the
// caller.
std::optional<int> WholeNumber(std::string_view s) {
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

// Fields are checked from left to right and the first wrong one ends the parse, so `why` names
// that one alone; on success it is left untouched.
std::optional<LineSettings> ParseLineSettings(std::string_view options, std::string* why) {
  auto fail = [&](const std::string& reason) -> std::optional<LineSettings> {
    if (why) {
      *why = "The line settings \"" + std::string(options) + "\" are wrong: " + reason +
             " (they read baud,parity,data bits,stop bits, e.g. 9600,n,8,1).";
    }
    return std::nullopt;
  };
  LineSettings settings;
  // Must come before the split, which would make one field of a blank string and fail the count.
  if (Trim(options).empty()) return settings;

  auto fields = SplitFields(options);
  if (fields.size() != 4) {
    return fail("there are " + std::to_string(fields.size()) + " fields where 4 belong");
  }

  auto baud = WholeNumber(fields[0]);
  if (!baud) return fail("the baud rate \"" + std::string(fields[0]) + "\" is not a number");
  const std::optional<LineSpeed> speed = LineSpeedOf(*baud);
  if (!speed) {
    return fail("the baud rate " + std::to_string(*baud) +
                " is not one a serial line here can take");
  }
  settings.baud = *baud;
  settings.speed = *speed;

  const std::string parityText(fields[1]);
  // Tested before the index below, which an empty field would overrun.
  if (fields[1].size() != 1)
    return fail("the parity \"" + parityText + "\" is not n, e, o, m or s");
  char parity = fields[1][0];
  // 'N' is stored as 'n', so users of the settings meet lower case only.
  if (parity >= 'A' && parity <= 'Z') parity = static_cast<char>(parity - 'A' + 'a');
  switch (parity) {
    case 'n':
    case 'e':
    case 'o':
      break;
    case 'm':
    case 's':
      if (!SupportsStickParity()) {
        return fail("mark and space parity need a driver flag this system does not have");
      }
      break;
    default:
      return fail("the parity \"" + parityText + "\" is not n, e, o, m or s");
  }
  settings.parity = parity;

  auto dataBits = WholeNumber(fields[2]);
  if (!dataBits || *dataBits < 5 || *dataBits > 8) {
    return fail("the data bits \"" + std::string(fields[2]) + "\" are not 5, 6, 7 or 8");
  }
  settings.dataBits = *dataBits;

  // Compared as text, so "1.0" or "01" is refused, while "08" passes as data bits.
  if (fields[3] == "1") {
    settings.stopBits = StopBits::kOne;
  } else if (fields[3] == "1.5") {
    settings.stopBits = StopBits::kOneAndHalf;
  } else if (fields[3] == "2") {
    settings.stopBits = StopBits::kTwo;
  } else {
    return fail("the stop bits \"" + std::string(fields[3]) + "\" are not 1, 1.5 or 2");
  }
  return settings;
}

}  // namespace brellix
