// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>

// Loading a component library by file name on Linux: the dynamic loader's dlopen.
namespace automation {

// A library's file name from its base name and major version: "libcalvex.so.0", the soname.
#define AUTOMATION_LIBRARY_FILE(name, major) "lib" name ".so." #major

namespace detail {

inline std::string LastLoaderError() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown loader error";
}

// The library at `file` (a path, or a bare name for the loader's search path), or null with the
// loader's reason in `failure`. The handle unloads the library when the last holder lets go.
inline std::shared_ptr<void> LoadLibraryFile(const std::filesystem::path& file,
                                             std::string& failure) {
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    failure = LastLoaderError();
    return nullptr;
  }
  return std::shared_ptr<void>(handle, [](void* library) { dlclose(library); });
}

// The address of an exported symbol, or null.
inline void* FindLibrarySymbol(const std::shared_ptr<void>& library, const std::string& name) {
  return dlsym(library.get(), name.c_str());
}

}  // namespace detail
}  // namespace automation
