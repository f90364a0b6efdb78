// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "FileErrors.h"
#include "TemporaryName.h"
#include "automation/Error.h"
#include "automation/TemporaryFiles.h"

namespace calvex {

namespace {

namespace runtime = automation::runtime;

// The file a path names: a symbolic link is followed, so that Save replaces the file the link
// points at and the link stays.
std::string ResolveTarget(const std::string& path) {
  struct stat linkStatus {};
  if (::lstat(path.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      std::string target(resolved);
      std::free(resolved);
      return target;
    }
  }
  return path;
}

// Removes the temporary file unless it became the target.
class TemporaryFile {
 public:
  TemporaryFile(int fd, std::string path) : fd(fd), path(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd >= 0) ::close(fd);
    if (!committed) ::unlink(path.c_str());
  }

  void Write(std::string_view contents) {
    while (!contents.empty()) {
      const ssize_t written = ::write(fd, contents.data(), contents.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        throw WriteFailure(errno);
      }
      contents.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::fsync(fd) != 0 && errno != EINVAL) throw WriteFailure(errno);
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0 && errno != EINTR) throw WriteFailure(errno);
  }

  void RenameOver(const std::string& target) {
    if (::rename(path.c_str(), target.c_str()) != 0) {
      const int error = errno;
      if (error == ENOSPC || error == EDQUOT || error == EIO) throw WriteFailure(error);
      throw automation::RuntimeError(runtime::kPathFileAccessError);
    }
    committed = true;
  }

 private:
  int fd;
  std::string path;
  bool committed = false;
};

}  // namespace

void ReplaceFile(const std::string& path, std::string_view contents) {
  const std::string target = ResolveTarget(path);
  const std::filesystem::path targetPath(target);
  const std::string fileName = targetPath.filename().string();
  if (fileName.empty() || fileName == "." || fileName == "..") {
    throw automation::RuntimeError(runtime::kPathFileAccessError);
  }

  struct stat existing {};
  const bool replacing = ::stat(target.c_str(), &existing) == 0;
  if (replacing && !S_ISREG(existing.st_mode)) {
    throw automation::RuntimeError(runtime::kPathFileAccessError);
  }
  // A file the caller may not write stays protected, although the folder would allow the rename.
  if (replacing && ::access(target.c_str(), W_OK) != 0) {
    throw automation::RuntimeError(runtime::kPathFileAccessError);
  }

  std::filesystem::path folder = targetPath.parent_path();
  if (folder.empty()) folder = ".";
  // What a Save that was killed left of its own here goes.
  const TemporaryNameParts names = TemporaryNamesOf(fileName);
  automation::RemoveStaleTemporaries(folder, names.prefix, names.middle, names.suffix);
  int fd = -1;
  std::string temporaryPath;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporaryPath =
        (folder / TemporaryName(fileName, static_cast<std::uint64_t>(::getpid()))).string();
    fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) throw OpenFailure(errno, target);
  }
  automation::HoldTemporary(fd);
  TemporaryFile temporary(fd, temporaryPath);
  // The replacement keeps the permissions of the file it replaces.
  if (replacing) ::fchmod(fd, existing.st_mode & 07777);
  temporary.Write(contents);
  temporary.RenameOver(target);

  // Make the rename itself durable; the file is already complete, so a failure here is no
  // reason to report the Save as failed.
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
}

}  // namespace calvex
