// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "ui/Console.h"

#include <windows.h>

#include <chrono>

#include "automation/WindowsText.h"

namespace brellix::ui {
namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  // GetConsoleMode succeeds only for a console handle, so its failure tells a redirected file or
  // pipe from a console.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// The console draws the bar's "erase to the end of the line" itself once asked to; a console
// too old for that shows the text without it.
bool TakesEscapes(HANDLE console) {
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) return false;
  if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
  return SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void WriteToConsole(HANDLE console, std::string text) {
  static const bool escapes = TakesEscapes(console);
  if (!escapes) {
    for (auto at = text.find("\033[K"); at != std::string::npos; at = text.find("\033[K", at)) {
      text.erase(at, 3);
    }
  }
  automation::WriteConsoleText(console, text);
}

// Sends the bytes as they are, in pieces of at most 1 MiB, and gives up at the first failed or
// empty write.
void WriteToFile(HANDLE file, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
    if (!WriteFile(file, text.data() + done, asked, &written, nullptr) || written == 0) return;
    done += written;
  }
}

// A console handle of this process ("CONIN$", "CONOUT$"), even while the standard handles
// are redirected; null when the process has no console.
HANDLE OpenConsole(const wchar_t* name) {
  HANDLE handle =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// Owns both handles, so whichever return AskAtConsole takes, those that were opened are closed.
struct ConsoleHandles {
  HANDLE input = OpenConsole(L"CONIN$");
  HANDLE output = OpenConsole(L"CONOUT$");
  ~ConsoleHandles() {
    if (input != nullptr) CloseHandle(input);
    if (output != nullptr) CloseHandle(output);
  }
};

}  // namespace

void WriteToStandardError(const std::string& text) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  if (IsConsole(error)) {
    WriteToConsole(error, text);
  } else {
    WriteToFile(error, text);
  }
}

bool StandardErrorIsConsole() {
  return IsConsole(GetStdHandle(STD_ERROR_HANDLE));
}

int StandardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  // Both edges of the window are inclusive: columns 0 to 79 give 79 - 0 + 1 = 80. The visible
  // window is measured, not the screen buffer, which can be wider.
  return info.srWindow.Right - info.srWindow.Left + 1;
}

std::optional<std::string> AskAtConsole(const std::string& prompt, double seconds) {
  ConsoleHandles console;
  if (console.input == nullptr || console.output == nullptr || !IsConsole(console.input)) {
    return std::nullopt;  // no console: nobody to ask
  }
  WriteToConsole(console.output, prompt);
  // Keys are read one by one, so that the wait can end at the deadline; what is typed is
  // echoed here, and Backspace takes back a character.
  std::wstring line;
  bool answered = false;
  bool cancelled = false;
  using Steady = std::chrono::steady_clock;
  const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                            std::chrono::duration<double>(seconds));
  while (!answered && !cancelled) {
    // The wait below ends for mouse, focus and key release events as well, so the time left is
    // worked out again on each turn; otherwise such events would prolong the deadline.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
    if (left <= 0) break;
    if (WaitForSingleObject(console.input, static_cast<DWORD>(left)) != WAIT_OBJECT_0) break;
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!ReadConsoleInputW(console.input, records, 64, &count)) break;
    for (DWORD i = 0; i < count && !answered && !cancelled; ++i) {
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      // Event is a union, so the key's fields may be read only after the type has proved to be
      // KEY_EVENT. Key releases are passed over, or each character would count twice.
      if (records[i].EventType != KEY_EVENT || !key.bKeyDown) continue;
      const wchar_t c = key.uChar.UnicodeChar;
      // A held key can arrive as one event with a repeat count; a count of 0 is handled as a
      // single press.
      for (WORD r = 0; r < (key.wRepeatCount == 0 ? 1 : key.wRepeatCount); ++r) {
        if (c == L'\r' || c == L'\n') {
          answered = true;
          WriteToConsole(console.output, "\r\n");
          break;
        }
        if (c == 3 || c == 26) {  // Ctrl-C or Ctrl-Z: no answer
          cancelled = true;
          break;
        }
        if (c == L'\b') {
          // On an empty line Backspace does nothing, so it cannot eat into the prompt. Otherwise
          // the echo steps back, overwrites the character with a space and steps back again.
          if (!line.empty()) {
            line.pop_back();
            WriteToConsole(console.output, "\b \b");
          }
        } else if (c >= L' ') {
          // Control characters are left out, as is the 0 that keys without a character, such as
          // Shift and the arrows, deliver.
          line += c;
          WriteToConsole(console.output, automation::Narrow(std::wstring(1, c)));
        }
      }
    }
  }
  // Enter has already ended the prompt's line above; a timeout, a cancel or a failed read ends it
  // here.
  if (!answered) WriteToConsole(console.output, "\r\n");
  if (!answered) return std::nullopt;
  return automation::Narrow(line);
}

bool IsRegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(automation::Widen(path).c_str());
  // Whatever exists and is neither a directory nor a device counts as a regular file.
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

}  // namespace brellix::ui
