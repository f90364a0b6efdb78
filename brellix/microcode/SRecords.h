// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Motorola S-record files as the microcode update reads them: data records of types 1 and 2,
// each read once into its load address and bytes, sorted by address and cut into 4096-byte
// block images.
namespace brellix::microcode {

inline constexpr std::uint32_t kBlockSize = 4096;
using BlockImage = std::array<std::uint8_t, kBlockSize>;

// One data record: where its bytes load, and where they stand in the list's byte store.
struct SRecord {
  std::uint32_t address = 0;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::uint32_t line = 0;  // its line in the file, from 1
  std::uint64_t End() const { return std::uint64_t{address} + length; }
};

struct SRecordList {
  std::vector<SRecord> records;
  std::vector<std::uint8_t> bytes;
  const std::uint8_t* Data(const SRecord& record) const { return bytes.data() + record.offset; }
};

// One line of a file, without its line end. A line fails the test when its checksum is not the
// ones' complement of the low byte of the sum of its pairs from the byte count on, and also when
// any of its pairs is not two hexadecimal digits or the line is too short for its type.
bool SRecordChecksumOk(std::string_view line);
// The load address of a type 1 or type 2 record; -1 for any other line.
std::int32_t RecordAddress(std::string_view line);
// The data digits of a type 1 or type 2 record, as they stand; empty for any other line.
std::string RecordData(std::string_view line);
// The number of data bytes of a type 1 or type 2 record; -1 for any other line.
std::int32_t RecordDataLength(std::string_view line);

// The data records of a file's text, in file order. Lines that do not begin with "S" are
// skipped; every other line is tested, and the first one that fails ends the read with error 1
// "Checksum in file failed." followed by the line's number and what is wrong with it.
SRecordList ParseSRecordText(std::string_view text);
// The same for a file; the platform's error when it cannot be read.
SRecordList ReadSRecordLines(const std::string& fileName);

// Orders the records by load address; records of equal address keep their file order.
void SortRecords(SRecordList& list);

// Fills the image of the block from `base` to base + 4095 from the sorted records, beginning the
// search at `start` and ending at `last` (inclusive); bytes no record gives are FF. Where records
// overlap, the later one in the list wins. Returns the index of the first record this block did
// not finish (one that goes on past the block, or starts beyond it), last + 1 when there is none.
// `fileBytes`, when given, receives how many bytes of the image the records gave.
std::size_t BuildBlock(BlockImage& image, const SRecordList& list, std::uint32_t base,
                       std::size_t last, std::size_t start, std::uint32_t* fileBytes = nullptr);

}  // namespace brellix::microcode
