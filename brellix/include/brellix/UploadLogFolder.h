#pragma once

#include <string>

#include "brellix/Export.h"

namespace brellix {

// Where microcode updates write their upload log, "uploadLog.txt". It is one setting for the
// whole library, shared by every Controller of the process: the folder that holds libbrellix
// until it is changed. Every update replaces the log of the one before.

// Names the folder; an empty name goes back to the library's folder.
BRELLIX_API void SetUploadLogFolder(std::string folder);

// The folder now in force.
BRELLIX_API std::string UploadLogFolder();

inline constexpr const char* kUploadLogName = "uploadLog.txt";

}  // namespace brellix
