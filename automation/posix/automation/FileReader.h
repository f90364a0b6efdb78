// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>

#include "automation/Error.h"
#include "automation/FileErrors.h"

namespace automation {

/// A regular file open for reading, read in pieces, closed with the object. Opening anything
/// else (a folder, a pipe, a device named by mistake) fails with error 75.
class FileReader {
 public:
  /// Opens the file at `path` without blocking on it; fails with the platform's error for the
  /// open (53 file not found, 76 path not found, 75 path/file access error, ...).
  static FileReader Open(const std::string& path) {
    // Non-blocking, so that a pipe or a device named by mistake cannot hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw OpenFailure(errno, path);
    FileReader file(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw ReadFailure(errno);
    if (!S_ISREG(status.st_mode)) throw RuntimeError(runtime::kPathFileAccessError);
    file.size_ = static_cast<std::size_t>(status.st_size);
    return file;
  }

  /// Takes the open file of `other`, which is left closed.
  FileReader(FileReader&& other) noexcept : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}
  /// Closes this file and takes the open file of `other`, which is left closed.
  FileReader& operator=(FileReader&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
      size_ = other.size_;
    }
    return *this;
  }
  FileReader(const FileReader&) = delete;             ///< Not copied: it owns the file.
  FileReader& operator=(const FileReader&) = delete;  ///< Not assigned: it owns the file.
  ~FileReader() { Close(); }                          ///< Closes the file.

  /// The size the file had when it was opened.
  std::size_t Size() const { return size_; }

  /// Up to `size` bytes into `data`; 0 at the end of the file. A failed read raises the
  /// platform's error for it (57 device I/O error).
  std::size_t Read(char* data, std::size_t size) {
    for (;;) {
      const ssize_t count = ::read(fd_, data, size);
      if (count >= 0) return static_cast<std::size_t>(count);
      if (errno != EINTR) throw ReadFailure(errno);
    }
  }

  /// Closes the file; a closed one stays so.
  void Close() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  explicit FileReader(int fd) : fd_(fd) {}

  int fd_ = -1;
  std::size_t size_ = 0;
};

}  // namespace automation
