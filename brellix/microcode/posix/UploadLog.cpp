// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The upload log's file on POSIX systems: a hidden file made with mkostemp beside the log,
// synced and renamed over the log of the update before once it is whole.
#include "microcode/UploadLog.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "automation/TemporaryFiles.h"
#include "brellix/UploadLogFolder.h"
#include "link/Errors.h"

namespace brellix::microcode {

UploadLog::UploadLog(const std::string& folder)
    : path_((std::filesystem::path(folder) / kUploadLogName).string()) {
  // What an update that was killed left of its log goes; the log it had kept stays.
  automation::RemoveStaleTemporaries(folder, kTemporaryPrefix, 6, "");
  std::string pattern =
      (std::filesystem::path(folder) / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    throw errors::UploadLogFailed(
        path_, "could not be created: " + std::string(std::strerror(errno)) + "; nothing was sent");
  }
  automation::HoldTemporary(fd_);
  temporary_ = pattern;
  ::fchmod(fd_, 0644);  // a log to read, like any file the user writes
}

void UploadLog::Discard() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void UploadLog::Keep() {
  struct stat status {};
  if (::stat(path_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    throw errors::UploadLogFailed(
        path_,
        "could not be created: a folder or device stands in its place; the update "
        "stopped before \"FU\"");
  }
  keep_ = true;
}

long UploadLog::WriteSome(const char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::write(fd_, data, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

void UploadLog::CloseFile() {
  ::close(fd_);
  fd_ = -1;
}

std::string UploadLog::PutInPlace() {
  std::string why;
  if (::fsync(fd_) != 0 && errno != EINVAL) why = std::strerror(errno);
  if (::close(fd_) != 0 && why.empty()) why = std::strerror(errno);
  fd_ = -1;
  if (why.empty() && ::rename(temporary_.c_str(), path_.c_str()) != 0) why = std::strerror(errno);
  if (!why.empty()) {
    Discard();
    return why;
  }
  temporary_.clear();
  // The rename itself lasts once the folder is on disk.
  const std::string folder = std::filesystem::path(path_).parent_path().string();
  const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return {};
}

}  // namespace brellix::microcode
