// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <string>

namespace brellix::node {

// What a record's status code says, for people: empty for 0 (a sound record), else each bit
// the controller sets, in words.
std::string StatusMessage(std::int32_t code);

}  // namespace brellix::node
