// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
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
#include "link/UnlockMask.h"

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

UploadLog::~UploadLog() {
  if (fd_ >= 0 && keep_ && writeError_.empty() && PutInPlace().empty()) return;
  if (fd_ >= 0) ::close(fd_);
  Discard();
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

void UploadLog::Entry(std::string_view label, std::string_view payload) {
  std::string entry = "\r" + std::string(label) + "\r\n" + MaskUnlockCode(payload) + "\r\n";
  std::size_t done = 0;
  while (done < entry.size() && writeError_.empty()) {
    ssize_t n = ::write(fd_, entry.data() + done, entry.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeError_ = n < 0 ? std::strerror(errno) : "nothing was written";
      break;
    }
    done += static_cast<std::size_t>(n);
  }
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

void UploadLog::Close() {
  if (fd_ < 0) return;
  if (!writeError_.empty()) {
    ::close(fd_);
    fd_ = -1;
    Discard();
    throw errors::UploadLogFailed(path_, "could not be written: " + writeError_ +
                                             "; the update itself went on to its end, and the "
                                             "log of the update before stays as it was");
  }
  if (!keep_) {
    ::close(fd_);
    fd_ = -1;
    Discard();
    return;
  }
  const std::string why = PutInPlace();
  if (!why.empty()) {
    throw errors::UploadLogFailed(path_, "could not be put in place: " + why +
                                             "; the update itself went on to its end, and the "
                                             "log of the update before stays as it was");
  }
}

}  // namespace brellix::microcode
