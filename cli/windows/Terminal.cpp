// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Terminal.h"

#include <io.h>
#include <windows.h>

#include <cerrno>

#include "automation/WindowsText.h"

namespace brellix::cli {
namespace {

bool IsConsole(DWORD which) {
  // GetConsoleMode fails for a handle that is not a console, such as a file or a pipe.
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

bool WriteStandard(std::FILE* stream, std::string_view text) {
  const intptr_t os = _get_osfhandle(_fileno(stream));
  HANDLE handle = os == -1 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(os);
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    if (std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
        std::fflush(stream) == 0) {
      return true;
    }
    // The run-time calls a pipe whose reader has gone EINVAL (Windows says ERROR_NO_DATA, wine
    // ERROR_PIPE_NOT_CONNECTED); it is the EPIPE of Linux, a reader that wanted no more.
    const DWORD why = GetLastError();
    if (why == ERROR_NO_DATA || why == ERROR_BROKEN_PIPE || why == ERROR_PIPE_NOT_CONNECTED) {
      errno = EPIPE;
    }
    return false;
  }
  // What the run-time still holds goes first, in the order it was written.
  std::fflush(stream);
  if (automation::WriteConsoleText(handle, text)) return true;
  errno = EIO;
  return false;
}

bool StandardInputIsTerminal() {
  return IsConsole(STD_INPUT_HANDLE);
}

bool StandardOutputIsTerminal() {
  return IsConsole(STD_OUTPUT_HANDLE);
}

bool StandardErrorIsTerminal() {
  return IsConsole(STD_ERROR_HANDLE);
}

int StandardOutputColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  // Both edges are inclusive: 0 and 119 make 120 columns.
  return info.srWindow.Right - info.srWindow.Left + 1;
}

}  // namespace brellix::cli
