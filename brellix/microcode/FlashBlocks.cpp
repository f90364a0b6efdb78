// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "microcode/FlashBlocks.h"

#include <algorithm>

#include "link/Errors.h"
#include "link/ReplyText.h"
#include "microcode/HexDigits.h"

namespace brellix::microcode {
namespace {

constexpr std::uint32_t kFirstBlock = 0x5000;
constexpr std::uint32_t kStartBlock = 0x4000;  // written last
constexpr std::uint64_t kMemoryEnd = 0x40000;  // one past the last address a block code names

}  // namespace

std::string BlockCode(std::uint32_t base) {
  if (base % 0x1000 != 0 || base < 0x4000 || base > 0x3F000) return "error";
  std::string code = "0000";
  if (base <= 0x8000) {
    code[1] = kUpperDigits[base / 0x1000];
  } else if (base < 0x10000) {
    code[1] = '8';
    // For C000 hex: (C000 - 8000) / 1000 = 4, giving "0804".
    code[3] = kUpperDigits[(base - 0x8000) / 0x1000];
  } else {
    // For 2A000 hex: 2 + 8 = 10 gives 'A', and A000 / 1000 gives 'A' again, so the code is "0A0A".
    code[1] = kUpperDigits[base / 0x10000 + 8];
    code[3] = kUpperDigits[(base % 0x10000) / 0x1000];
  }
  return code;
}

std::string HexChecksum(std::string_view text) {
  unsigned sum = 0;
  for (std::size_t at = 0; at + 1 < text.size(); at += 2) {
    int value = HexPair(text, at);
    // A pair that is not hex adds nothing. "FF02" sums to 101 hex, of which the low byte "01" is
    // kept.
    if (value >= 0) sum += static_cast<unsigned>(value);
  }
  std::string out(2, '0');
  PutHexPair(static_cast<std::uint8_t>(sum & 0xFF), out.data());
  return out;
}

std::string BytesToHex(const std::uint8_t* bytes, std::size_t count) {
  std::string out(2 * count, '0');
  for (std::size_t i = 0; i < count; ++i) PutHexPair(bytes[i], out.data() + 2 * i);
  return out;
}

std::string FlashWriteCommand(const std::string& code, const BlockImage& image) {
  std::string body = code + "2000" + BytesToHex(image.data(), image.size());
  return "FW" + body + HexChecksum(body);
}

std::string FlashReadCommand(const std::string& code) {
  return "FR" + code.substr(0, 2) + "," + code.substr(2, 2) + ",1000";
}

UpdatePlan PlanUpdate(const SRecordList& sorted) {
  const std::vector<SRecord>& records = sorted.records;
  if (records.empty()) {
    throw errors::NoMicrocodeData("the file holds no data records (S1 or S2)");
  }
  UpdatePlan plan;
  plan.records = static_cast<std::uint32_t>(records.size());
  std::uint64_t highest = 0;
  std::uint64_t reach = 0;  // how far the records below 4000 hex reach, overlaps counted once
  for (const SRecord& record : records) {
    highest = std::max(highest, record.End());
    const std::uint64_t from = std::max<std::uint64_t>(record.address, reach);
    const std::uint64_t to = std::min<std::uint64_t>(record.End(), kStartBlock);
    if (to > from) {
      plan.skippedBytes += static_cast<std::uint32_t>(to - from);
      reach = to;
    }
  }
  if (highest <= kStartBlock) {
    throw errors::NoMicrocodeData(
        "the file holds no data for the controller's memory from 0x4000 to 0x3FFFF");
  }
  if (highest > kMemoryEnd) {
    // The last byte that does not fit, or the first one beyond when a record starts inside.
    const SRecord& top =
        *std::max_element(records.begin(), records.end(),
                          [](const SRecord& a, const SRecord& b) { return a.End() < b.End(); });
    const auto shown = static_cast<std::uint32_t>(std::max<std::uint64_t>(top.address, kMemoryEnd));
    throw errors::BlockOutsideMemory(link::Hex(shown));
  }
  plan.barMaximum = static_cast<float>(static_cast<double>(records.back().address) + 0x1000 -
                                       static_cast<double>(kStartBlock));

  const std::size_t last = records.size() - 1;
  auto add = [&](std::uint32_t base, std::size_t start) {
    PlannedBlock planned;
    MicrocodeBlock& block = planned.block;
    block.base = base;
    block.code = BlockCode(base);
    std::size_t next = BuildBlock(block.image, sorted, base, last, start, &block.fileBytes);
    planned.command = FlashWriteCommand(block.code, block.image);
    block.checksum = planned.command.substr(planned.command.size() - 2);
    plan.blocks.push_back(std::move(planned));
    return next;
  };
  std::size_t index = 0;
  std::uint32_t base = kFirstBlock;
  // A record that ends on a block's last byte leaves the next block to be written too, blank;
  // past the top of the memory there is no such block.
  do {
    index = add(base, index);
    base += 0x1000;
  } while (index < records.size() && base < kMemoryEnd);
  add(kStartBlock, 0);
  return plan;
}

}  // namespace brellix::microcode

namespace brellix {

MicrocodeCheck CheckMicrocode(const std::string& fileName) {
  microcode::SRecordList list = microcode::ReadSRecordLines(fileName);
  // PlanUpdate needs ascending addresses, both for the skipped bytes and for taking the last
  // record as the highest.
  microcode::SortRecords(list);
  microcode::UpdatePlan plan = microcode::PlanUpdate(list);
  MicrocodeCheck check;
  check.records = plan.records;
  check.skippedBytes = plan.skippedBytes;
  for (microcode::PlannedBlock& planned : plan.blocks) {
    check.blocks.push_back(std::move(planned.block));
  }
  return check;
}

}  // namespace brellix
