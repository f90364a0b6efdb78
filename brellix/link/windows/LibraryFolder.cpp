// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/LibraryFolder.h"

#include "automation/ComponentLibrary.h"

namespace brellix {
namespace {

// An object of brellix.dll whose address tells the loader which module it came from.
const char kAnchor = 0;

}  // namespace

std::filesystem::path FolderOfThisLibrary() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&kAnchor), &module)) {
    return {};
  }
  return automation::detail::FolderOfModule(module);
}

}  // namespace brellix
