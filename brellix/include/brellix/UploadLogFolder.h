// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

#include "brellix/Export.h"

namespace brellix {

// Where microcode updates write their upload log, "uploadLog.txt". It is one setting for the
// whole library, shared by every Controller of the process. Until it is changed, the log goes
// where the system keeps a user's logs: on Windows %LOCALAPPDATA%\Brellix\logs, on Linux
// $XDG_STATE_HOME/brellix or, without that variable, ~/.local/state/brellix; a library that runs
// from its build tree writes into the tree's logs/ instead. That default folder is created by
// the first update that needs it; a folder named here must exist. Every update replaces the log
// of the one before.

/// Names the folder where microcode updates write their upload log, for every Controller of
/// the process; an empty name goes back to the default (above). Set it before other threads use
/// the library.
BRELLIX_API void SetUploadLogFolder(std::string folder);

/// The folder of the upload log now in force.
BRELLIX_API std::string UploadLogFolder();

/// The upload log's file name, which every update replaces.
inline constexpr const char* kUploadLogName = "uploadLog.txt";

}  // namespace brellix
