// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>
#include <string_view>

// Text pieces of the controller's replies, shared by the command table and the model core.
namespace brellix::sim {

std::string Upper(std::string_view text);
// Without leading and trailing spaces and tabs.
std::string_view Trim(std::string_view text);
// Upper-case hexadecimal, zero-padded to `digits`.
std::string Hex(unsigned value, int digits);
// Decimal, right-aligned in `width` with spaces.
std::string Padded(long long value, int width);

}  // namespace brellix::sim
