// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "microcode/LogFolder.h"

namespace brellix::microcode {
namespace {

// A variable's value when it names a full path; the XDG rules ignore a relative one.
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

std::filesystem::path HomeFolder() {
  std::filesystem::path home = AbsoluteFromEnvironment("HOME");
  if (!home.empty()) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

}  // namespace

std::filesystem::path PlatformLogFolder() {
  std::filesystem::path state = AbsoluteFromEnvironment("XDG_STATE_HOME");
  if (!state.empty()) return state / "brellix";
  std::filesystem::path home = HomeFolder();
  if (home.empty()) return {};
  return home / ".local" / "state" / "brellix";
}

}  // namespace brellix::microcode
