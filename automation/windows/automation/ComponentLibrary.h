// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <windows.h>
// <windows.h> makes these names macros, and they are members of the library's own interfaces
// (UserInterface::Yield, UserInterface::MessageBox): a file that includes both would otherwise
// see the members renamed.
#undef Yield
#undef MessageBox

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "automation/WindowsText.h"

// Loading a component library by file name on Windows: LoadLibraryEx.
namespace automation {

// A library's file name from its base name and major version: "calvex.dll".
#define AUTOMATION_LIBRARY_FILE(name, major) name ".dll"

namespace detail {

// An object of the module this header is compiled into: the program, or the DLL, that asks
// for a library by name. Every module has its own copy.
inline const char kCallingModuleAnchor = 0;

// The folder of a module's file, or empty.
inline std::filesystem::path FolderOfModule(HMODULE module) {
  std::wstring file(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, file.data(), static_cast<DWORD>(file.size()));
    if (length == 0) return {};
    if (length < file.size()) {
      file.resize(length);
      return std::filesystem::path(file).parent_path();
    }
    if (file.size() >= 32768) return {};
    file.resize(file.size() * 2);
  }
}

// Where a library asked for by bare name is looked for, in order: the folder of the module that
// asks, the program's folder, then each folder of PATH. Only full paths count: a relative entry
// of PATH (".", an empty one) would be the current folder, where anyone who can write there could
// plant a library of that name.
inline std::vector<std::filesystem::path> LibrarySearchFolders() {
  std::vector<std::filesystem::path> folders;
  auto add = [&folders](const std::filesystem::path& folder) {
    if (folder.empty() || !folder.is_absolute()) return;
    for (const auto& known : folders) {
      if (_wcsicmp(known.c_str(), folder.c_str()) == 0) return;
    }
    folders.push_back(folder);
  };
  HMODULE calling = nullptr;
  if (GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&kCallingModuleAnchor), &calling)) {
    add(FolderOfModule(calling));
  }
  add(FolderOfModule(nullptr));
  const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (size > 0) {
    std::wstring path(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"PATH", path.data(), size);
    path.resize(length < size ? length : 0);
    std::size_t begin = 0;
    while (begin <= path.size()) {
      std::size_t end = path.find(L';', begin);
      if (end == std::wstring::npos) end = path.size();
      std::wstring entry = path.substr(begin, end - begin);
      if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"') {
        entry = entry.substr(1, entry.size() - 2);
      }
      add(std::filesystem::path(entry));
      begin = end + 1;
    }
  }
  return folders;
}

// The library at a full path, with the folder of that path searched for its own dependencies
// (the C++ run-time beside it); null with the loader's reason in `failure`.
inline HMODULE LoadLibraryAt(const std::filesystem::path& file, std::string& failure) {
  HMODULE handle = LoadLibraryExW(
      file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (handle == nullptr) failure = Narrow(file.wstring()) + ": " + SystemErrorText(GetLastError());
  return handle;
}

// The library at `file`, or null with the reason in `failure`. A path is loaded as it is; a bare
// name is looked for in LibrarySearchFolders, never in the current folder.
inline std::shared_ptr<void> LoadLibraryFile(const std::filesystem::path& file,
                                             std::string& failure) {
  HMODULE handle = nullptr;
  if (file.has_parent_path()) {
    handle = LoadLibraryAt(file, failure);
  } else {
    std::string searched;
    std::string refused;
    for (const std::filesystem::path& folder : LibrarySearchFolders()) {
      const std::filesystem::path candidate = folder / file;
      searched += (searched.empty() ? "" : ", ") + Narrow(folder.wstring());
      if (GetFileAttributesW(candidate.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
      std::string why;
      handle = LoadLibraryAt(candidate, why);
      if (handle != nullptr) break;
      refused += "; " + why;
    }
    if (handle == nullptr) {
      failure = "looked for in the calling module's folder, the program's folder and PATH: " +
                (searched.empty() ? std::string("no folder") : searched) + refused;
    }
  }
  if (handle == nullptr) return nullptr;
  // The library stays loaded for the rest of the process. On Windows every DLL has its own copy
  // of an error's type information and virtual functions, and an error the library threw still
  // points at them while it unwinds the caller's stack, which may be when the last object of
  // the library goes: unloading it then would leave the error pointing at nothing.
  return std::shared_ptr<void>(handle, [](void*) {});
}

// The address of an exported symbol, or null.
inline void* FindLibrarySymbol(const std::shared_ptr<void>& library, const std::string& name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library.get()), name.c_str()));
}

}  // namespace detail
}  // namespace automation
