// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <string>

namespace calvex {

// A name for a temporary file beside `fileName` that no other writer is likely to pick
// (".FT1234.dat.k3v0q8m2ab.tmp"); creating it exclusively settles the rare collision. A name
// near the longest a folder takes keeps as much of `fileName` as leaves the whole within it.
std::string TemporaryName(const std::string& fileName, std::uint64_t processId);

// The part of every temporary name of `fileName` before and after the characters of its own:
// what the stale temporary files of earlier writers to that file are found by.
struct TemporaryNameParts {
  std::string prefix;
  std::size_t middle;
  std::string suffix;
};
TemporaryNameParts TemporaryNamesOf(const std::string& fileName);

}  // namespace calvex
