// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <windows.h>
// Members of the library's own interfaces that <windows.h> would rename.
#undef Yield
#undef MessageBox

#include <filesystem>
#include <string>

#include "automation/Error.h"
#include "automation/WindowsText.h"

// The platform's run-time errors for failed file operations, from a Win32 error code: the same
// numbers the errno codes of the same failures give on Linux (automation/FileErrors.h).
namespace automation {

inline Error SystemOpenFailure(DWORD code, const std::string& path) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND: {
      // A missing file in a folder that exists, or a folder that is missing.
      std::filesystem::path folder = std::filesystem::path(Widen(path)).parent_path();
      if (folder.empty()) folder = ".";
      std::error_code ignored;
      return RuntimeError(std::filesystem::is_directory(folder, ignored) ? runtime::kFileNotFound
                                                                         : runtime::kPathNotFound);
    }
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
      return RuntimeError(runtime::kPathNotFound);
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return RuntimeError(runtime::kDeviceIoError);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return RuntimeError(runtime::kDiskFull);
    default:  // access denied, sharing violations, names the file system cannot hold
      return RuntimeError(runtime::kPathFileAccessError);
  }
}

inline Error SystemWriteFailure(DWORD code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:  // the file may not grow any more: to the writer, the disk is full
      return RuntimeError(runtime::kDiskFull);
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return RuntimeError(runtime::kDeviceIoError);
    default:
      return RuntimeError(runtime::kPathFileAccessError);
  }
}

}  // namespace automation
