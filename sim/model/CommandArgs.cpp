// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "CommandArgs.h"

#include <charconv>
#include <cmath>

#include "ReplyText.h"

namespace brellix::sim {
namespace {

// The pack is empty for long and double and holds 16 for hex, so one from_chars call serves all
// three readers.
template <class T, class... Base>
std::optional<T> ParseNumber(std::string_view text, Base... base) {
  text = Trim(text);
  T out{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base...);
  // Reading must end exactly at the end of the text: "12x", "+5" and a number too big for T all
  // give nothing.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return out;
}

}  // namespace

std::optional<long> ParseInt(std::string_view text) {
  return ParseNumber<long>(text);
}

std::optional<double> ParseReal(std::string_view text) {
  return ParseNumber<double>(text);
}

std::optional<unsigned> ParseHex(std::string_view text) {
  return ParseNumber<unsigned>(text, 16);
}

std::optional<std::pair<std::string_view, std::string_view>> SplitPair(std::string_view text) {
  auto comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // Later commas stay in the second part, which lets callers split it again.
  return std::make_pair(Trim(text.substr(0, comma)), Trim(text.substr(comma + 1)));
}

std::string Decimal3(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[64];
  // The bound keeps the cast to long long in range. 2.0 becomes "2", 2.5 becomes "2.500".
  bool whole = value == std::floor(value) && std::fabs(value) < 1e15;
  auto [end, ec] =
      whole ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value))
            : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  // A fixed form longer than the buffer, such as that of 1e100, shows as "0".
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

}  // namespace brellix::sim
