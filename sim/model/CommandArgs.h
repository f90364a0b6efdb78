// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// How the controller reads the arguments of its command lines, shared by the files of the
// command handlers. Every reader takes the whole text apart from surrounding blanks, or nothing.
namespace brellix::sim {

std::optional<long> ParseInt(std::string_view text);
std::optional<double> ParseReal(std::string_view text);
std::optional<unsigned> ParseHex(std::string_view text);
// Splits "a,b" into its two parts around the first comma.
std::optional<std::pair<std::string_view, std::string_view>> SplitPair(std::string_view text);
// Whole numbers without a point, anything else with three decimals.
std::string Decimal3(double value);

// The texts of the refusals the handlers share.
inline constexpr std::string_view kLocked = "Command locked";
inline constexpr std::string_view kBadArgument = "Invalid argument";

}  // namespace brellix::sim
