// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include "microcode/LogFolder.h"

namespace brellix::microcode {

std::filesystem::path PlatformLogFolder() {
  PWSTR folder = nullptr;
  std::filesystem::path local;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder)) &&
      folder != nullptr) {
    local = folder;
  }
  CoTaskMemFree(folder);
  if (local.empty()) {
    // A system without the known folder (a service account) may still set the variable.
    wchar_t value[32768];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", value, 32768);
    if (length > 0 && length < 32768) local = std::wstring(value, length);
  }
  if (local.empty() || !local.is_absolute()) return {};
  return local / L"Brellix" / L"logs";
}

}  // namespace brellix::microcode
