// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdio>
#include <string>

// Files the command names, their names in UTF-8 on every system: one file per system (posix/,
// windows/), since Windows takes such names only through its wide-character calls.
namespace brellix::cli {

enum class PathKind { kMissing, kFile, kFolder };

PathKind KindOfPath(const std::string& path);

// std::fopen of a UTF-8 name; null with errno set when it fails.
std::FILE* OpenFile(const std::string& path, const char* mode);

}  // namespace brellix::cli
