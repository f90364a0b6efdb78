// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "automation/Error.h"

// The platform's run-time errors for failed file operations, from the system's error code.
// Both libraries read and write files, and both report a failure with the same numbers.
namespace automation {

/// The run-time error of an open of `path` that failed with the system's `errorCode`: 53 file
/// not found (or 76 path not found when its folder is missing), 57, 61, or 75 for the rest.
inline Error OpenFailure(int errorCode, const std::string& path) {
  switch (errorCode) {
    case ENOENT: {
      // A missing file in a folder that exists, or a folder that is missing.
      std::filesystem::path folder = std::filesystem::path(path).parent_path();
      if (folder.empty()) folder = ".";
      std::error_code ignored;
      return RuntimeError(std::filesystem::is_directory(folder, ignored) ? runtime::kFileNotFound
                                                                         : runtime::kPathNotFound);
    }
    case ENOTDIR:
      return RuntimeError(runtime::kPathNotFound);
    case EIO:
      return RuntimeError(runtime::kDeviceIoError);
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:  // a quota (the Windows C run-time has none)
#endif
      return RuntimeError(runtime::kDiskFull);
    default:
      return RuntimeError(runtime::kPathFileAccessError);
  }
}

/// The run-time error of a read that failed with the system's `errorCode`: 75 for a folder, 57
/// otherwise.
inline Error ReadFailure(int errorCode) {
  return RuntimeError(errorCode == EISDIR ? runtime::kPathFileAccessError
                                          : runtime::kDeviceIoError);
}

/// The run-time error of a write that failed with the system's `errorCode`: 61 disk full for a
/// full disk, a quota or a file that may not grow, 57 for an I/O error, 75 otherwise.
inline Error WriteFailure(int errorCode) {
  switch (errorCode) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:  // the file may not grow any more: to the writer, the disk is full
      return RuntimeError(runtime::kDiskFull);
    case EIO:
      return RuntimeError(runtime::kDeviceIoError);
    default:
      return RuntimeError(runtime::kPathFileAccessError);
  }
}

}  // namespace automation
