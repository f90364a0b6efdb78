// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdio>

namespace brellix::sim {

// Takes the lock of an open file for as long as it stays open, without waiting; false when
// another program holds it. One file per system (posix/, windows/).
bool LockFile(std::FILE* file);

}  // namespace brellix::sim
