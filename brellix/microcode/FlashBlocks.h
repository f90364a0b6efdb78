// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "brellix/MicrocodeCheck.h"
#include "microcode/SRecords.h"

// The blocks of a microcode update and the commands that write and read them.
namespace brellix::microcode {

// The four-character code by which the commands name the block at `base`: "0400" to "0800"
// for 4000 to 8000 hex, "0801" to "0807" for 9000 to F000 hex, "0900" to "0B0F" for 10000 to
// 3F000 hex; "error" for any other address.
std::string BlockCode(std::uint32_t base);
// The low byte of the sum of the hex pairs of `text` (a last single digit is ignored), as two
// upper-case digits.
std::string HexChecksum(std::string_view text);
// Each byte as two upper-case hex digits.
std::string BytesToHex(const std::uint8_t* bytes, std::size_t count);
// The write command of a block, without its carriage return: "FW", the block code, "2000", the
// image in hex and the checksum of everything after "FW".
std::string FlashWriteCommand(const std::string& code, const BlockImage& image);
// The read-back command of a block, without its carriage return: "FR05,00,1000" for "0500".
std::string FlashReadCommand(const std::string& code);

// A block with the command line that writes it.
struct PlannedBlock {
  MicrocodeBlock block;
  std::string command;
};

// Everything an update sends, decided before it sends anything.
struct UpdatePlan {
  std::vector<PlannedBlock> blocks;  // in the order written
  float barMaximum = 0;              // the progress bar's maximum
  std::uint32_t records = 0;
  std::uint32_t skippedBytes = 0;
};

// Lays out the blocks of the sorted records: from 5000 hex up to the block that holds the last
// record, then 4000 hex. Refuses a file without data records, one whose data all lies below
// 4000 hex (it would leave a controller with empty blocks only), and one with data above
// 3FFFF hex, which no block code names.
UpdatePlan PlanUpdate(const SRecordList& sorted);

}  // namespace brellix::microcode
