// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <filesystem>

namespace brellix {

// The folder of the file that holds this code: libbrellix, or a program it is built into.
// Empty when the loader cannot tell.
std::filesystem::path FolderOfThisLibrary();

}  // namespace brellix
