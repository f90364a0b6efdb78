// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/Standard.h"

namespace automation {

/// A fixed 128-bit identity of an interface or a class, written in the usual
/// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" form. An interface keeps its identity for ever; a
/// changed interface gets a new one, and a class that still serves the old clients keeps
/// answering to the identities of the interfaces it replaced.
struct Identity {
  std::uint64_t high = 0;  ///< the first 64 bits, as the text form writes them
  std::uint64_t low = 0;   ///< the last 64 bits

  friend constexpr bool operator==(const Identity&, const Identity&) = default;
  friend constexpr auto operator<=>(const Identity&, const Identity&) = default;

  /// Reads the usual text form; anything else stops the compilation.
  static consteval Identity Parse(std::string_view text) {
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
        text[23] != '-') {
      throw "an identity reads xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
    }
    Identity id;
    int digits = 0;
    for (char c : text) {
      if (c == '-') continue;
      std::uint64_t nibble = 0;
      if (c >= '0' && c <= '9') {
        nibble = static_cast<std::uint64_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        nibble = static_cast<std::uint64_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        nibble = static_cast<std::uint64_t>(c - 'A' + 10);
      } else {
        throw "an identity holds hexadecimal digits only";
      }
      std::uint64_t& half = digits < 16 ? id.high : id.low;
      half = (half << 4) | nibble;
      ++digits;
    }
    return id;
  }

  /// The usual text form, lower case.
  std::string ToString() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 32; ++i) {
      if (i == 8 || i == 12 || i == 16 || i == 20) text += '-';
      const std::uint64_t half = i < 16 ? high : low;
      text += kHex[(half >> (4 * (15 - i % 16))) & 0xF];
    }
    return text;
  }
};

/// Whether an object of a class that implements Interface answers to `id`: the interface's own
/// identity (Interface::kInterfaceId) or one of its earlier versions'
/// (Interface::kEarlierInterfaceIds).
template <class Interface>
constexpr bool AnswersTo(const Identity& id) {
  if (id == Interface::kInterfaceId) return true;
  for (const Identity& earlier : Interface::kEarlierInterfaceIds) {
    if (id == earlier) return true;
  }
  return false;
}

}  // namespace automation
