// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "microcode/SRecords.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "automation/FileReader.h"
#include "link/Errors.h"
#include "microcode/HexDigits.h"

namespace brellix::microcode {
namespace {

// Address digits of the data record types; 0 for the other types.
std::size_t AddressDigits(std::string_view line) {
  if (line.size() < 2) return 0;
  // Type 1 has a 16-bit address, type 2 a 24-bit one. The 0 for other types lets their lines be
  // tested without storing anything.
  return line[1] == '1' ? 4 : line[1] == '2' ? 6 : 0;
}

// What is wrong with a line that begins with "S", or nothing. Data records leave their address
// and bytes in `into` when it is given.
std::string ReadRecordLine(std::string_view line, SRecordList* into) {
  const std::size_t addressDigits = AddressDigits(line);
  // "S", the type, the byte count, the address of a data record, the checksum.
  const std::size_t shortest = 2 + 2 + addressDigits + 2;
  if (line.size() < shortest) return "the record is too short";
  // With an even length the loop below, stepping by two from 2, lands exactly on the checksum pair
  // and HexPair never reads past the end.
  if (line.size() % 2 != 0) return "the record has a digit without its pair";
  const std::size_t checksumAt = line.size() - 2;
  const std::size_t dataAt = 4 + addressDigits;
  // Both the new record's offset and the size to go back to when the line fails, so that no bytes
  // of a rejected line stay in the store.
  std::size_t before = into ? into->bytes.size() : 0;
  unsigned sum = 0;
  std::uint32_t address = 0;
  for (std::size_t at = 2; at <= checksumAt; at += 2) {
    int value = HexPair(line, at);
    if (value < 0) {
      if (into) into->bytes.resize(before);
      return "\"" + std::string(line.substr(at, 2)) + "\" at column " + std::to_string(at + 1) +
             " is not a hexadecimal pair";
    }
    // The checksum pair has to be hexadecimal too, but it stays out of the sum.
    if (at == checksumAt) break;
    sum += static_cast<unsigned>(value);
    if (at >= 4 && at < dataAt) address = address << 8 | static_cast<unsigned>(value);
    if (at >= dataAt && into && addressDigits != 0) {
      into->bytes.push_back(static_cast<std::uint8_t>(value));
    }
  }
  // For "S1051000AABB85" the pairs 05, 10, 00, AA and BB add up to 17A; the low byte 7A
  // complemented is 85, which matches.
  const unsigned expected = ~sum & 0xFF;
  // Cannot be -1: the loop has already tested this pair.
  const auto given = static_cast<unsigned>(HexPair(line, checksumAt));
  if (given != expected) {
    if (into) into->bytes.resize(before);
    std::string computed(2, '0');
    PutHexPair(static_cast<std::uint8_t>(expected), computed.data());
    return "the checksum is " + std::string(line.substr(checksumAt)) +
           ", the record's bytes give " + computed;
  }
  if (into && addressDigits != 0) {
    SRecord record;
    record.address = address;
    record.offset = static_cast<std::uint32_t>(before);
    record.length = static_cast<std::uint32_t>(into->bytes.size() - before);
    into->records.push_back(record);
  }
  return {};
}

}  // namespace

bool SRecordChecksumOk(std::string_view line) {
  return ReadRecordLine(line, nullptr).empty();
}

std::int32_t RecordAddress(std::string_view line) {
  const std::size_t digits = AddressDigits(line);
  // The line needs to reach just to the end of its address here. An address has at most 24 bits,
  // so no valid one can be taken for -1.
  if (line.empty() || line[0] != 'S' || digits == 0 || line.size() < 4 + digits) return -1;
  std::int32_t address = 0;
  for (std::size_t at = 4; at < 4 + digits; at += 2) {
    int value = HexPair(line, at);
    if (value < 0) return -1;
    address = address << 8 | value;
  }
  return address;
}

std::string RecordData(std::string_view line) {
  const std::size_t digits = AddressDigits(line);
  if (line.empty() || line[0] != 'S' || digits == 0 || line.size() < 4 + digits + 2) return {};
  // What lies between the address and the checksum: "S1051000AABB85" gives "AABB", 14 - 10 = 4
  // digits.
  return std::string(line.substr(4 + digits, line.size() - (4 + digits + 2)));
}

std::int32_t RecordDataLength(std::string_view line) {
  const std::size_t digits = AddressDigits(line);
  if (line.empty() || line[0] != 'S' || digits == 0 || line.size() < 4 + digits + 2) return -1;
  return static_cast<std::int32_t>((line.size() - (4 + digits + 2)) / 2);
}

SRecordList ParseSRecordText(std::string_view text) {
  SRecordList list;
  // A record of 16 data bytes takes some 44 characters of the file.
  list.records.reserve(text.size() / 40 + 1);
  // A data byte takes two characters of the text, so the store never has to grow while parsing.
  list.bytes.reserve(text.size() / 2);
  std::uint32_t lineNumber = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    // A line ends at LF, CR LF or a lone CR.
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end;
    if (at < text.size()) {
      const bool crlf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
      at += crlf ? 2 : 1;
    }
    // Empty and skipped lines count as well, so the number in an error is the line's place in the
    // file.
    ++lineNumber;
    if (line.empty() || line[0] != 'S') continue;
    std::size_t recordsBefore = list.records.size();
    std::string wrong = ReadRecordLine(line, &list);
    if (!wrong.empty()) {
      throw errors::ChecksumInFile("Line " + std::to_string(lineNumber) + ": " + wrong + ".");
    }
    // A header or end record passes the test without adding anything; back() would then be an
    // earlier record, whose line number must stay.
    if (list.records.size() > recordsBefore) list.records.back().line = lineNumber;
  }
  return list;
}

SRecordList ReadSRecordLines(const std::string& fileName) {
  automation::FileReader file = automation::FileReader::Open(fileName);
  std::string text;
  text.resize(file.Size());
  std::size_t done = 0;
  for (;;) {
    // This also happens once for a file that kept its size: the end shows as a read of 0 bytes,
    // which needs room to ask for.
    if (done == text.size()) text.resize(done + 64 * 1024);  // a file that grew while read
    const std::size_t n = file.Read(text.data() + done, text.size() - done);
    if (n == 0) break;
    done += n;
  }
  text.resize(done);
  return ParseSRecordText(text);
}

void SortRecords(SRecordList& list) {
  // Stability matters to BuildBlock, where the later of two overlapping records wins.
  std::stable_sort(list.records.begin(), list.records.end(),
                   [](const SRecord& a, const SRecord& b) { return a.address < b.address; });
}

// The returned index can serve as `start` for the next higher block. With base 4000 hex, a 16-byte
// record at 4FF8 gives its first 8 bytes to this image and is returned; the block at 5000 then
// takes the other 8.
std::size_t BuildBlock(BlockImage& image, const SRecordList& list, std::uint32_t base,
                       std::size_t last, std::size_t start, std::uint32_t* fileBytes) {
  image.fill(0xFF);
  if (fileBytes) *fileBytes = 0;
  const std::vector<SRecord>& records = list.records;
  // In 64 bits, because the end of a block at FFFFF000 would wrap to 0 in 32.
  const std::uint64_t end = std::uint64_t{base} + kBlockSize;
  std::size_t unfinished = last + 1;
  std::uint64_t covered = base;  // what the records so far reach, for the count of file bytes
  std::size_t i = start;
  for (; i <= last && i < records.size(); ++i) {
    const SRecord& record = records[i];
    // The records are sorted, so the ones after this start beyond the block too.
    if (record.address >= end) break;
    if (record.End() <= base) continue;  // its last byte lies below the block
    const std::uint64_t from = std::max<std::uint64_t>(record.address, base);
    const std::uint64_t to = std::min(record.End(), end);
    std::memcpy(image.data() + (from - base), list.Data(record) + (from - record.address),
                static_cast<std::size_t>(to - from));
    // Overlapped bytes count once: 16 bytes at base and 16 at base + 8 add 16, then 24 - 16 = 8.
    if (fileBytes && to > covered) {
      *fileBytes += static_cast<std::uint32_t>(to - std::max(from, covered));
      covered = to;
    }
    // Keeps the earliest record that reaches the block's end; a later one would make the next
    // block miss bytes of this one.
    if (record.End() >= end && unfinished > last) unfinished = i;
  }
  return unfinished <= last ? unfinished : i > last ? last + 1 : i;
}

}  // namespace brellix::microcode
