// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "ControlNames.h"

#include <array>

namespace brellix::cli {
namespace {

// The ASCII names, except the two bytes the controller's protocol calls by their keys.
constexpr std::array<const char*, 32> kNames = {
    "NUL", "SOH",    "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB",    "LF",
    "VT",  "FF",     "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "CTRL-T", "NAK",
    "SYN", "CTRL-W", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// Makes serial bytes readable one at a time; both public functions feed their bytes through Show,
// and the second also inserts line breaks.
void Show(std::string& out, unsigned char c) {
  if (c < 0x20) {
    out += '<';
    out += kNames[c];
    out += '>';
  } else if (c == 0x7F) {
    out += "<DEL>";
  } else if (c >= 0x80) {
    static const char* hex = "0123456789ABCDEF";
    out += "<0x";
    // The high four bits pick the first digit and the low four the second: 0xE9 becomes <0xE9>.
    out += hex[c >> 4];
    out += hex[c & 0xF];
    out += '>';
  } else {
    out += static_cast<char>(c);
  }
}

}  // namespace

std::string ShowControls(std::string_view bytes) {
  std::string out;
  for (char c : bytes) Show(out, static_cast<unsigned char>(c));
  return out;
}

std::string ShowControlsByLine(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    Show(out, c);
    // In CR LF only the LF ends the line, so the pair gives one break. No break follows the last
    // byte, which leaves the final line end to the caller.
    bool lineEnd = c == '\n' || (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
    if (lineEnd && i + 1 < bytes.size()) out += '\n';
  }
  return out;
}

}  // namespace brellix::cli
