// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "automation/WindowsText.h"

// The temporary files a writer keeps beside a file it replaces whole, until it renames one over
// it (a calibration file's Save, the upload log). A writer keeps its temporary file open, without
// leave to delete it, while it lives, so the file of one that was killed is the only kind that
// can be deleted: stale, and the next writer to that folder removes it.
namespace automation {

// Nothing to take: the open file itself keeps others from deleting it.
inline void HoldTemporary(int) {}

// Removes, in `folder`, the files named `prefix`, `middle` characters of the writer's own (any
// number for 0) and `suffix`, that no writer holds open. A file changed within the last two
// seconds stays.
inline void RemoveStaleTemporaries(const std::filesystem::path& folder, std::string_view prefix,
                                   std::size_t middle, std::string_view suffix) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder.empty() ? L"." : folder, error);
  const auto recently = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = Narrow(it->path().filename().wstring());
    const std::size_t ends = prefix.size() + suffix.size();
    if (name.size() <= ends || (middle != 0 && name.size() != ends + middle) ||
        !name.starts_with(prefix) || !name.ends_with(suffix)) {
      continue;
    }
    std::error_code ignored;
    if (!it->is_regular_file(ignored) || it->last_write_time(ignored) > recently) continue;
    DeleteFileW(it->path().c_str());
  }
}

}  // namespace automation
