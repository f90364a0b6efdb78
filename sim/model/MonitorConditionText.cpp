// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "MonitorConditionText.h"

#include <cctype>
#include <charconv>
#include <string>

namespace brellix::sim {

// Checks the axis, the comparison and the limit in turn, giving nullopt at the first that does not
// fit; "fz>400" yields axis 2, above true and the text "FZ>400".
std::optional<MonitorCondition> ParseMonitorCondition(std::string_view text) {
  static constexpr std::string_view kAxes[] = {"FX", "FY", "FZ", "TX", "TY", "TZ"};
  // Two axis letters, the comparison and one limit character at least, so that text[2] and
  // substr(3) below are valid.
  if (text.size() < 4) return std::nullopt;
  std::string axis{static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))),
                   static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])))};
  MonitorCondition c;
  c.axis = -1;
  for (int i = 0; i < 6; ++i) {
    if (kAxes[i] == axis) c.axis = i;
  }
  if (c.axis < 0 || (text[2] != '>' && text[2] != '<')) return std::nullopt;
  c.above = text[2] == '>';
  std::string_view limit = text.substr(3);
  auto [end, ec] = std::from_chars(limit.data(), limit.data() + limit.size(), c.limit);
  // The number must reach the end of the text: "FZ>400x" is refused.
  if (ec != std::errc() || end != limit.data() + limit.size()) return std::nullopt;
  c.text = axis + std::string(1, text[2]) + std::string(limit);
  return c;
}

}  // namespace brellix::sim
