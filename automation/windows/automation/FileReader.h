// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <windows.h>
// Members of the library's own interfaces that <windows.h> would rename.
#undef Yield
#undef MessageBox

#include <cstddef>
#include <string>
#include <utility>

#include "automation/Error.h"
#include "automation/SystemFileErrors.h"
#include "automation/WindowsText.h"

namespace automation {

// A regular file open for reading, read in pieces, closed with the object. Opening anything
// else (a folder, a pipe, a device named by mistake) fails with error 75.
class FileReader {
 public:
  static FileReader Open(const std::string& path) {
    // Others may go on reading and writing the file; FILE_FLAG_BACKUP_SEMANTICS lets a folder
    // open, so that it is refused below as on Linux instead of with a sharing error.
    HANDLE handle = CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw SystemOpenFailure(GetLastError(), path);
    FileReader file(handle);
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
      throw RuntimeError(runtime::kPathFileAccessError);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      throw RuntimeError(runtime::kPathFileAccessError);
    }
    file.size_ = static_cast<std::size_t>(size.QuadPart);
    return file;
  }

  FileReader(FileReader&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)), size_(other.size_) {}
  FileReader& operator=(FileReader&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
      size_ = other.size_;
    }
    return *this;
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader() { Close(); }

  // The size the file had when it was opened.
  std::size_t Size() const { return size_; }

  // Up to `size` bytes into `data`; 0 at the end of the file. A failed read raises the
  // platform's error for it.
  std::size_t Read(char* data, std::size_t size) {
    const DWORD asked = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD count = 0;
    if (!ReadFile(handle_, data, asked, &count, nullptr)) {
      throw RuntimeError(GetLastError() == ERROR_ACCESS_DENIED ? runtime::kPathFileAccessError
                                                               : runtime::kDeviceIoError);
    }
    return count;
  }

  void Close() noexcept {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
  }

 private:
  explicit FileReader(HANDLE handle) : handle_(handle) {}

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::size_t size_ = 0;
};

}  // namespace automation
