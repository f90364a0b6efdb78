// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/DeviceHolders.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

namespace brellix {
namespace {

namespace fs = std::filesystem;

// The major numbers of pseudo-terminal devices (/dev/pts/N).
constexpr unsigned kFirstPtyMajor = 136;
constexpr unsigned kLastPtyMajor = 143;

std::optional<int> Number(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string ProgramName(const fs::path& process) {
  std::ifstream comm(process / "comm");
  std::string name;
  std::getline(comm, name);
  return name.empty() ? "a program" : name;
}

// The pseudo-terminal index of a descriptor on /dev/ptmx, from its fdinfo; -1 for any other.
int PtyIndexOfMaster(const fs::path& process, const std::string& fd) {
  std::error_code ignored;
  fs::path target = fs::read_symlink(process / "fd" / fd, ignored);
  if (target.filename() != "ptmx") return -1;
  std::ifstream info(process / "fdinfo" / fd);
  for (std::string line; std::getline(info, line);) {
    constexpr std::string_view kKey = "tty-index:";
    if (line.compare(0, kKey.size(), kKey) != 0) continue;
    std::string_view value = std::string_view(line).substr(kKey.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    return Number(value).value_or(-1);
  }
  return -1;
}

}  // namespace

std::vector<DeviceHolder> OtherDeviceHolders(const std::string& path) {
  std::vector<DeviceHolder> holders;
  struct stat device {};
  if (::stat(path.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) return holders;
  const unsigned major = ::major(device.st_rdev);
  const bool pty = major >= kFirstPtyMajor && major <= kLastPtyMajor;
  const int ptyIndex =
      pty ? static_cast<int>((major - kFirstPtyMajor) * 256 + ::minor(device.st_rdev)) : -1;
  const int self = static_cast<int>(::getpid());

  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    std::optional<int> pid = Number(entry.path().filename().string());
    if (!pid || *pid == self) continue;
    bool holds = false;
    bool farEnd = false;
    std::error_code unreadable;  // another user's process, or one that has just ended
    for (const fs::directory_entry& fd : fs::directory_iterator(entry.path() / "fd", unreadable)) {
      struct stat target {};
      if (::stat(fd.path().c_str(), &target) != 0) continue;
      if (S_ISCHR(target.st_mode) && target.st_rdev == device.st_rdev) holds = true;
      if (pty && PtyIndexOfMaster(entry.path(), fd.path().filename().string()) == ptyIndex) {
        farEnd = true;
      }
    }
    if (holds && !farEnd) holders.push_back({*pid, ProgramName(entry.path())});
  }
  return holders;
}

}  // namespace brellix
