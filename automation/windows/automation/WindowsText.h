// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <windows.h>
// Members of the library's own interfaces that <windows.h> would rename.
#undef Yield
#undef MessageBox

#include <string>
#include <string_view>

// Text at the Win32 calls: the libraries hold text, file names included, as UTF-8 in
// std::string; the wide-character calls of Windows take UTF-16.
namespace automation {

inline std::wstring Widen(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

inline std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  }
  return narrow;
}

// UTF-8 text on a console, in the console's own characters (UTF-16), so that text that is not
// ASCII shows as it is whatever the console's code page. False when the console took not all.
inline bool WriteConsoleText(HANDLE console, std::string_view text) {
  const std::wstring wide = Widen(text);
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    const std::size_t left = wide.size() - done;
    const DWORD asked = static_cast<DWORD>(left < 16384 ? left : 16384);
    if (!WriteConsoleW(console, wide.data() + done, asked, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

// The system's text for an error code, "error 2: The system cannot find the file specified".
inline std::string SystemErrorText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message =
      length > 0 && text != nullptr ? Narrow(std::wstring_view(text, length)) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return "error " + std::to_string(code) + (message.empty() ? "" : ": " + message);
}

}  // namespace automation
