// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "ui/Console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace brellix::ui {
namespace {

// Talks to the user through POSIX descriptors. Status text and the console checks use standard
// error, while a question opens the controlling terminal itself, so it works even when the
// standard streams are redirected. Both kinds of output share one write loop, which resumes after
// a partial write or a signal.
void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that went away takes nothing more
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void WriteToStandardError(const std::string& text) {
  WriteAll(STDERR_FILENO, text);
}

bool StandardErrorIsConsole() {
  return ::isatty(STDERR_FILENO) != 0;
}

int StandardErrorColumns() {
  winsize size{};
  // Fails when standard error is no terminal, so 0 means that the width is unknown.
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

std::optional<std::string> AskAtConsole(const std::string& prompt, double seconds) {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;  // no controlling terminal: nobody to ask
  WriteAll(fd, prompt);
  std::string line;
  bool answered = false;
  using Steady = std::chrono::steady_clock;
  const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                            std::chrono::duration<double>(seconds));
  while (!answered) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    // Each wait lasts at most a second, which also keeps the count within an int; with 2.5 seconds
    // left the waits are about 1000, 1000 and 500 ms.
    int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char c = 0;
    // Reading single bytes leaves whatever follows the line end unread.
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of input at the terminal
    if (c == '\n') {
      answered = true;
    } else {
      line += c;
    }
  }
  // Without an answer the cursor may still stand behind the prompt.
  if (!answered) WriteAll(fd, "\n");
  ::close(fd);
  if (!answered) return std::nullopt;
  return line;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file counts too.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace brellix::ui
