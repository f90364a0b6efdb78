// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "RecordStatus.h"

#include <cstdio>

namespace brellix::node {

// Builds one line of text from a status code, joining its parts with "; ". Code 5, for example,
// has bit 1 and leaves 5 & ~3 = 4, so the clipping text is followed by "status bits 0x4 are set".
std::string StatusMessage(std::int32_t code) {
  if (code == 0) return "";
  std::string text;
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
  if (code & 1) add("a reading is beyond what its record field holds, so it is clipped");
  if (code & 2) add("a monitor condition of the controller is met");
  if (const std::int32_t other = code & ~3) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(other));
    add(std::string("status bits ") + hex + " are set");
  }
  return "status " + std::to_string(code) + ": " + text;
}

}  // namespace brellix::node
