#include "link/LibraryFolder.h"

#include <windows.h>

#include <string>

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
  std::wstring file(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, file.data(), static_cast<DWORD>(file.size()));
    if (length == 0) return {};
    if (length < file.size()) {
      file.resize(length);
      break;
    }
    if (file.size() >= 32768) return {};
    file.resize(file.size() * 2);
  }
  return std::filesystem::path(file).parent_path();
}

}  // namespace brellix
