// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>
#include <string_view>

namespace brellix {

// Whether `code` stands in `text` at `at`, in any letter case.
bool UnlockCodeAt(std::string_view text, std::size_t at, std::string_view code);

// The text with every occurrence of the unlock code now in force (any letter case) replaced by
// kMaskedUnlockCode: what the library writes down wherever the code may pass.
std::string MaskUnlockCode(std::string_view text);

}  // namespace brellix
