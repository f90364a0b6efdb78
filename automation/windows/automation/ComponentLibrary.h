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

#include "automation/WindowsText.h"

// Loading a component library by file name on Windows: LoadLibraryEx.
namespace automation {

// A library's file name from its base name and major version: "calvex.dll".
#define AUTOMATION_LIBRARY_FILE(name, major) name ".dll"

namespace detail {

// The library at `file`, or null with the loader's reason in `failure`. A full path is loaded
// with the folders of that path searched for its own dependencies (the C++ run-time beside
// it); a bare name is looked for in the program's folder and the system's folders only, never
// in the current folder, where anyone who can write there could plant a library of that name.
inline std::shared_ptr<void> LoadLibraryFile(const std::filesystem::path& file,
                                             std::string& failure) {
  const DWORD flags = file.has_parent_path()
                          ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
                          : LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
  HMODULE handle = LoadLibraryExW(file.c_str(), nullptr, flags);
  if (handle == nullptr) {
    failure = SystemErrorText(GetLastError());
    return nullptr;
  }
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
