// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brellix::cli::dashboard {

// A secret of `bytes` random bytes from the kernel's cryptographic source, as lower-case
// hexadecimal digits (16 bytes: 128 bits, 32 digits).
std::string RandomToken(std::size_t bytes = 16);

// Whether a presented secret equals the expected one, in a time that does not depend on where
// the two first differ; only the length of the expected one can be learnt from it.
bool SameSecret(std::string_view expected, std::string_view presented);

}  // namespace brellix::cli::dashboard
