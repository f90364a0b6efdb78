// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Files.h"

#include <sys/stat.h>

namespace brellix::cli {

PathKind KindOfPath(const std::string& path) {
  struct stat status {};
  // stat follows symbolic links, so a link to a folder is a folder and a dangling link is missing,
  // as is a path that stat fails on for another reason.
  if (::stat(path.c_str(), &status) != 0) return PathKind::kMissing;
  return S_ISDIR(status.st_mode) ? PathKind::kFolder : PathKind::kFile;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

}  // namespace brellix::cli
