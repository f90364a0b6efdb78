// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/Token.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace brellix::cli::dashboard {

std::string RandomToken(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  std::size_t filled = 0;
  while (filled < bytes) {
    ssize_t n = ::getrandom(raw.data() + filled, bytes - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      throw std::runtime_error(std::string("no random numbers for the dashboard's token: ") +
                               std::strerror(errno));
    }
    filled += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string text;
  text.reserve(bytes * 2);
  for (unsigned char b : raw) {
    text += hex[b >> 4];
    text += hex[b & 0xF];
  }
  return text;
}

bool SameSecret(std::string_view expected, std::string_view presented) {
  // Every byte of the expected secret is looked at whatever was presented, so the time taken
  // tells nothing about how much of a guess was right.
  unsigned difference = expected.size() == presented.size() ? 0u : 1u;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    unsigned char p = i < presented.size() ? static_cast<unsigned char>(presented[i]) : 0;
    difference |= static_cast<unsigned char>(expected[i]) ^ p;
  }
  volatile unsigned result = difference;
  return result == 0 && !expected.empty();
}

}  // namespace brellix::cli::dashboard
