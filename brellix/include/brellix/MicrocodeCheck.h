// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "brellix/Export.h"

namespace brellix {

/// One 4096-byte block of controller memory as a microcode update writes it.
struct BRELLIX_API MicrocodeBlock {
  std::uint32_t base = 0;                  ///< its first address
  std::string code;                        ///< how the "FW" and "FR" commands name it, e.g. "0500"
  std::uint32_t fileBytes = 0;             ///< bytes the file gives; the rest of the block is FF
  std::string checksum;                    ///< the two hexadecimal digits that end its "FW" line
  std::array<std::uint8_t, 4096> image{};  ///< the block's bytes as they are written
};

/// What an update would do with a microcode file, worked out by the same code the update runs,
/// without a controller.
struct BRELLIX_API MicrocodeCheck {
  std::vector<MicrocodeBlock> blocks;  ///< in the order written: 5000 hex upwards, 4000 hex last
  std::uint32_t records = 0;           ///< data records (S1, S2) in the file
  std::uint32_t skippedBytes = 0;      ///< data bytes below 4000 hex, which no block takes
};

/// Reads and checks an S-record file and lays out its blocks, without a controller; reads the
/// file and nothing else. Raises what the update would raise before it sends anything: error 1
/// "Checksum in file failed." with the line that failed, error 9 for a file without data for
/// the controller, 0x800409B7 for data outside the controller's memory, and the platform's
/// error for a file that cannot be read (53 file not found, ...).
BRELLIX_API MicrocodeCheck CheckMicrocode(const std::string& fileName);

}  // namespace brellix
