// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Files.h"

#include "automation/WindowsText.h"

namespace brellix::cli {

// Looks up and opens paths through the wide Windows calls, so names outside the system's code page
// work.
PathKind KindOfPath(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(automation::Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder : PathKind::kFile;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  // _wfopen takes both arguments wide, so the mode is converted as well.
  return _wfopen(automation::Widen(path).c_str(), automation::Widen(mode).c_str());
}

}  // namespace brellix::cli
