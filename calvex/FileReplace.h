// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>
#include <string_view>

namespace calvex {

// Puts contents in the file at path, replacing any file of that name, so that the file is
// either the old one, untouched, or the new one, complete. The text goes to a temporary file
// beside the target, which is renamed over the target once written; on failure the temporary
// file is removed and the platform's error for the failed step is raised.
void ReplaceFile(const std::string& path, std::string_view contents);

}  // namespace calvex
