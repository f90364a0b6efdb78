// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>
#include <vector>

#include "brellix/Export.h"

namespace brellix {

/// What the last microcode update of a Controller did. FlashMicrocode returns true whatever
/// happened; a host learns from this whether the controller has all of the new microcode.
struct BRELLIX_API FlashResult {
  bool confirmed = false;                     ///< the user answered Yes to the warning
  bool completed = false;                     ///< every block was written, and the log closed
  std::string uploadLog;                      ///< the upload log's path, once the update had one
  std::vector<std::string> blocksWritten;     ///< block codes, in the order written
  std::vector<std::string> echoMismatches;    ///< blocks that had their one tolerated wrong echo
  std::vector<std::string> readBackDiffered;  ///< blocks whose read-back did not hold their data

  /// Every block written and read back equal.
  bool Succeeded() const { return completed && readBackDiffered.empty(); }
};

}  // namespace brellix
