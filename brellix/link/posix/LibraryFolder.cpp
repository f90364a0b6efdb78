// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/LibraryFolder.h"

#include <dlfcn.h>

#include <system_error>

namespace brellix {
namespace {

// An object of libbrellix whose address tells the loader which file it came from.
const char kAnchor = 0;

}  // namespace

std::filesystem::path FolderOfThisLibrary() {
  Dl_info info{};
  if (dladdr(&kAnchor, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0') {
    return {};
  }
  std::error_code ignored;
  std::filesystem::path file = std::filesystem::absolute(info.dli_fname, ignored);
  if (ignored) return {};
  return file.parent_path();
}

}  // namespace brellix
