// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

// The temporary files a writer keeps beside a file it replaces whole, until it renames one over
// it (a calibration file's Save, the upload log). A writer holds the lock of its temporary file
// while it lives, so the file of one that was killed is the only kind left unlocked: stale, and
// the next writer to that folder removes it.
namespace automation {

/// Takes the lock of a temporary file just made; it lasts until the file is closed.
inline void HoldTemporary(int fd) {
  ::flock(fd, LOCK_EX | LOCK_NB);
}

/// Removes, in `folder`, the regular files named `prefix`, `middle` characters of the writer's
/// own (any number for 0) and `suffix`, that no writer holds. A file changed within the last two
/// seconds stays: its writer may not yet have taken the lock it takes a moment after making it.
inline void RemoveStaleTemporaries(const std::filesystem::path& folder, std::string_view prefix,
                                   std::size_t middle, std::string_view suffix) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    const std::size_t ends = prefix.size() + suffix.size();
    if (name.size() <= ends || (middle != 0 && name.size() != ends + middle) ||
        !name.starts_with(prefix) || !name.ends_with(suffix)) {
      continue;
    }
    const std::string path = it->path().string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_mtime + 2 < std::time(nullptr) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

}  // namespace automation
