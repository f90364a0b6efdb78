// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace brellix::cli {

// Writes to a standard stream and tells whether the standard streams are terminals and how wide
// the output is.
bool WriteStandard(std::FILE* stream, std::string_view text) {
  // fwrite may only fill the buffer, so a full disk or closed pipe can first show in the flush.
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}

bool StandardInputIsTerminal() {
  return ::isatty(STDIN_FILENO) != 0;
}

bool StandardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) != 0;
}

bool StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) != 0;
}

int StandardOutputColumns() {
  winsize size{};
  // Fails when output goes to a file or pipe: 0 then means no known width.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace brellix::cli
