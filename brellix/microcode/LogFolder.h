// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <filesystem>
#include <string>

// Where the upload log goes when nobody named a folder: a library that runs from its build tree
// writes into the tree's logs/; an installed one where the system keeps a user's logs, since the
// folder of the library itself is no place a standard user may write.
namespace brellix::microcode {

// The folder the system keeps this user's log files of Brellix in: on Linux
// $XDG_STATE_HOME/brellix, or ~/.local/state/brellix; on Windows %LOCALAPPDATA%\Brellix\logs.
// Empty when the system names none.
std::filesystem::path PlatformLogFolder();

// The default for a library whose file is in `libraryFolder`: logs/ of the build tree when that
// folder is one of a build tree's output folders (the tree's CMakeCache.txt stands beside it),
// else PlatformLogFolder(), else the library's own folder.
std::filesystem::path DefaultUploadLogFolder(const std::filesystem::path& libraryFolder);

// The folder an update writes its log to: the one named by SetUploadLogFolder as it is, or the
// default, created when it is missing. Raises 2489 when the default cannot be created.
std::string UploadLogFolderForUpdate();

}  // namespace brellix::microcode
