// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Replacing a file whole on Windows: a temporary file beside the target, written and flushed,
// then moved over the target in one step.
#include <windows.h>
// windows.h names a function of its own ReplaceFile (a macro for ReplaceFileW).
#undef ReplaceFile

#include <filesystem>

#include "FileReplace.h"
#include "TemporaryName.h"
#include "automation/Error.h"
#include "automation/SystemFileErrors.h"
#include "automation/TemporaryFiles.h"
#include "automation/WindowsText.h"

namespace calvex {

namespace {

namespace runtime = automation::runtime;
namespace fs = std::filesystem;

// The file a path names: a symbolic link is followed, so that Save replaces the file the link
// points at and the link stays.
fs::path ResolveTarget(const fs::path& path) {
  std::error_code error;
  if (fs::is_symlink(path, error)) {
    fs::path target = fs::canonical(path, error);
    if (!error) return target;
  }
  return path;
}

// Removes the temporary file unless it became the target.
class TemporaryFile {
 public:
  TemporaryFile(HANDLE handle, fs::path path) : handle(handle), path(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    if (!committed) DeleteFileW(path.c_str());
  }

  void Write(std::string_view contents) {
    while (!contents.empty()) {
      const DWORD asked =
          contents.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(contents.size());
      DWORD written = 0;
      if (!WriteFile(handle, contents.data(), asked, &written, nullptr) || written == 0) {
        throw automation::SystemWriteFailure(GetLastError());
      }
      contents.remove_prefix(written);
    }
    if (!FlushFileBuffers(handle)) throw automation::SystemWriteFailure(GetLastError());
    HANDLE closing = handle;
    handle = INVALID_HANDLE_VALUE;
    if (!CloseHandle(closing)) throw automation::SystemWriteFailure(GetLastError());
  }

  void RenameOver(const fs::path& target) {
    if (!MoveFileExW(path.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      const DWORD error = GetLastError();
      if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        throw automation::SystemWriteFailure(error);
      }
      throw automation::RuntimeError(runtime::kPathFileAccessError);
    }
    committed = true;
  }

 private:
  HANDLE handle;
  fs::path path;
  bool committed = false;
};

}  // namespace

void ReplaceFile(const std::string& path, std::string_view contents) {
  const fs::path target = ResolveTarget(fs::path(automation::Widen(path)));
  const std::wstring fileName = target.filename().wstring();
  if (fileName.empty() || fileName == L"." || fileName == L"..") {
    throw automation::RuntimeError(runtime::kPathFileAccessError);
  }

  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
  // A folder or a file marked read-only stays as it is, although the folder would allow the move.
  if (replacing &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE))) {
    throw automation::RuntimeError(runtime::kPathFileAccessError);
  }

  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const std::string narrowName = automation::Narrow(fileName);
  // What a Save that was killed left of its own here goes.
  const TemporaryNameParts names = TemporaryNamesOf(narrowName);
  automation::RemoveStaleTemporaries(folder, names.prefix, names.middle, names.suffix);
  HANDLE handle = INVALID_HANDLE_VALUE;
  fs::path temporaryPath;
  for (int attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
    temporaryPath = folder / automation::Widen(TemporaryName(narrowName, GetCurrentProcessId()));
    handle = CreateFileW(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS || attempt >= 100) {
        throw automation::SystemOpenFailure(error, automation::Narrow(target.wstring()));
      }
    }
  }
  TemporaryFile temporary(handle, temporaryPath);
  temporary.Write(contents);
  temporary.RenameOver(target);
}

}  // namespace calvex
