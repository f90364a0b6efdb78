// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace brellix::testing {

// Runs `body` in a child process with a mount namespace of its own, where a test may mount and
// the mounts vanish with the child: a small tmpfs for a disk that fills, a read-only bind mount
// for a folder that root cannot write either, a file bound over another so that renaming onto
// it fails. A user without root gets the namespace inside a user namespace of its own. Returns
// what the body returned (empty when all it checked held), or nothing when the machine gives no
// such namespace, so that the caller can say it skipped.
inline std::optional<std::string> InMountNamespace(const std::function<std::string()>& body) {
  int result[2];
  if (pipe2(result, O_CLOEXEC) != 0) return std::nullopt;
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    close(result[0]);
    const int flags = uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
    if (unshare(flags) != 0) _exit(77);
    if (uid != 0) {
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    // Nothing mounted here reaches the rest of the machine.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    std::string text;
    try {
      text = body();
    } catch (const std::exception& e) {
      text = std::string("the body raised: ") + e.what();
    }
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      const ssize_t n = write(result[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(result[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(result[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(result[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 77) return std::nullopt;
  return text;
}

// Inside InMountNamespace: a tmpfs of `bytes` over `folder`.
inline bool MountSmallDisk(const std::string& folder, std::size_t bytes) {
  const std::string size = "size=" + std::to_string(bytes);
  return mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

// Inside InMountNamespace: `folder` read-only, whoever writes.
inline bool BindReadOnly(const std::string& folder) {
  return mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// Inside InMountNamespace: `source` shown at `target`, so that nothing can be renamed onto it.
inline bool BindOver(const std::string& source, const std::string& target) {
  return mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

// Inside InMountNamespace: fills the disk that holds `folder` with a file named `name`.
inline void FillDisk(const std::string& folder, const std::string& name = "filler") {
  const int fd = open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string block(4096, 'x');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  // The last, partial block.
  while (write(fd, "x", 1) > 0) {
  }
  close(fd);
}

}  // namespace brellix::testing
