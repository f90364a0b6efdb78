// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// S-record lines, the file reader, the sort, block images, block codes and the flash commands.
#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "SRecordText.h"
#include "TempFolder.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/MicrocodeCheck.h"
#include "microcode/FlashBlocks.h"
#include "microcode/SRecords.h"

namespace brellix::testing {
namespace {

using namespace brellix::microcode;

// The sum covers every pair after the type digit, the count byte included, so a line holds when
// those bytes and its checksum add up to FF in the low byte. S10300FC does add up (03 + 00 + FC =
// FF) and still fails, because a type 1 record needs two address bytes.
TEST(SRecordLine, ChecksumTest) {
  struct Case {
    std::string line;
    bool ok;
  };
  const Case cases[] = {
      {"S1060000010203F3", true},  // F3 = ~(06 + 00 + 00 + 01 + 02 + 03)
      {"S1060000010203F4", false},
      {"s1060000010203f3", true},  // the test reads digits in either case
      {"S00600004844521B", true},  // a header record is tested too
      {"S9030000FC", true},
      {"S9030000FD", false},
      {"S2080140000102030AA6", true},
      {"S1060000010G03F3", false},  // not a hexadecimal pair
      {"S106000001020 F3", false},
      {"S1060000010203F", false},  // a digit without its pair
      {"S10300FC", false},         // too short for an address
      {"S1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SRecordChecksumOk(c.line), c.ok) << c.line;
}

// The expected length is the count byte less the address bytes and the checksum byte: S107 gives 7
// - 2 - 1 = 4 and S208 gives 8 - 3 - 1 = 4.
TEST(SRecordLine, AddressAndData) {
  struct Case {
    std::string line;
    // -1 marks a line that is not an S1 or S2 record; 0 could not, since it is a valid address, as
    // the first case shows.
    std::int32_t address;
    std::string data;
    // Tells two empty data strings apart: 0 is a data record that carries none, -1 a line that was
    // refused.
    std::int32_t length;
  };
  const Case cases[] = {
      {"S1060000010203F3", 0, "010203", 3},
      {"S1074FF8AABBCCDDxx", 0x4FF8, "AABBCCDD", 4},  // the checksum is not looked at here
      {"S2080140000102030AA6", 0x14000, "0102030A", 4},
      {"S2043FFFFF00", 0x3FFFFF, "", 0},
      {"S1031234B6", 0x1234, "", 0},
      {"S00600004844521B", -1, "", -1},
      {"S30800001000AABBCC00", -1, "", -1},  // type 3 is not a data record here
      {"X1060000010203F3", -1, "", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecordAddress(c.line), c.address) << c.line;
    EXPECT_EQ(RecordData(c.line), c.data) << c.line;
    EXPECT_EQ(RecordDataLength(c.line), c.length) << c.line;
  }
}

TEST(SRecordFile, KeepsDataRecordsAndTellsTheLineThatFailed) {
  const std::string text = RecordLine(0, 0, {'h', 'd', 'r'}) + "\r\n" +  // checked, dropped
                           "; a comment line\r\n"                        // skipped
                           "s1 in lower case is no record\n" +           // skipped
                           RecordLine(1, 0x4010, Bytes(2, 7)) +
                           "\r" +  // a lone CR ends it
                           RecordLine(2, 0x14000, Bytes(3)) + "\n" +
                           RecordLine(3, 0x5000, Bytes(4)) + "\n" +  // tested, dropped
                           RecordLine(9, 0, {});
  SRecordList list = ParseSRecordText(text);
  ASSERT_EQ(list.records.size(), 2u);
  EXPECT_EQ(list.records[0].address, 0x4010u);
  EXPECT_EQ(list.records[0].line, 4u);
  EXPECT_EQ(std::vector<std::uint8_t>(list.Data(list.records[0]), list.Data(list.records[0]) + 2),
            Bytes(2, 7));
  EXPECT_EQ(list.records[1].address, 0x14000u);
  EXPECT_EQ(list.records[1].length, 3u);
  EXPECT_EQ(list.records[1].line, 5u);

  struct Case {
    std::string text;
    std::string description;
  };
  const std::string good = RecordLine(1, 0x4000, Bytes(4)) + "\n";
  const Case cases[] = {
      {good + "S1060000010203F4\n",
       "Checksum in file failed. Line 2: the checksum is F4, the record's bytes give F3."},
      {good + good + "S00600004844521C\n",
       "Checksum in file failed. Line 3: the checksum is 1C, the record's bytes give 1B."},
      {good + "S1060000010Z03F3\n",
       "Checksum in file failed. Line 2: \"0Z\" at column 11 is not a hexadecimal pair."},
      {"S1060000010203F3 \n",
       "Checksum in file failed. Line 1: the record has a digit without "
       "its pair."},
      {"\n\nS10300FC\n", "Checksum in file failed. Line 3: the record is too short."},
  };
  for (const auto& c : cases) {
    auto e = ErrorOf([&] { ParseSRecordText(c.text); });
    EXPECT_EQ(e.Number(), 1u) << c.text;
    // The fixed text, and what was found as the detail.
    EXPECT_EQ(e.Description(), "Checksum in file failed.");
    EXPECT_EQ(e.Message(), c.description);
  }
}

// Three different failures keep three different numbers: a missing file in a folder that exists, a
// missing folder, and a path that is itself a folder.
TEST(SRecordFile, FileErrorsAreThePlatforms) {
  calvex::testing::TempFolder folder;
  EXPECT_EQ(ErrorOf([&] { ReadSRecordLines(folder.File("none.mot")); }).Number(),
            automation::runtime::kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { ReadSRecordLines(folder.File("no/such/none.mot")); }).Number(),
            automation::runtime::kPathNotFound);
  EXPECT_EQ(ErrorOf([&] { ReadSRecordLines(folder.path.string()); }).Number(),
            automation::runtime::kPathFileAccessError);
  calvex::testing::WriteText(folder.File("code.mot"), RecordLine(1, 0x4000, Bytes(3)) + "\n");
  EXPECT_EQ(ReadSRecordLines(folder.File("code.mot")).records.size(), 1u);
}

TEST(SRecordSort, StableByAddress) {
  std::string text;
  const std::uint32_t addresses[] = {0x6000, 0x4000, 0x14000, 0x4000, 0x5000, 0x4000};
  for (std::size_t i = 0; i < std::size(addresses); ++i) {
    // An address above FFFF does not fit the four digits of type 1, so 0x14000 needs a type 2
    // record.
    text +=
        RecordLine(addresses[i] > 0xFFFF ? 2 : 1, addresses[i], {static_cast<std::uint8_t>(i)}) +
        "\n";
  }
  SRecordList list = ParseSRecordText(text);
  SortRecords(list);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> order;
  // The line number identifies each record, so an exchange of two records with the same address
  // shows up.
  for (const auto& r : list.records) order.emplace_back(r.address, r.line);
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
      {0x4000, 2}, {0x4000, 4}, {0x4000, 6}, {0x5000, 5}, {0x6000, 1}, {0x14000, 3}};
  EXPECT_EQ(order, expected);
}

// The records of the lines, sorted.
SRecordList Sorted(const std::vector<std::string>& lines) {
  // The block and plan tests build their lists here because the code under test works on records
  // in address order. A case may list its lines in any order, as the one mixing type 1 and type 2
  // does.
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  SRecordList list = ParseSRecordText(text);
  SortRecords(list);
  return list;
}

// BuildBlock fills one 4096-byte image and returns the index of the record it stopped at. A record
// at 0x4FF8 with 16 bytes puts 8 of them at position 4088 of block 4000 and returns its own index,
// as the rest belongs to the next block; built for 5000, the same record supplies bytes 8 to 15 at
// position 0.
TEST(BlockImage, Cases) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::uint32_t base;
    std::size_t start;
    std::size_t result;  // SIZE_MAX: last index + 1
    // Expected bytes by position; every other byte is FF.
    std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> bytes;
    // Counts the positions of the block that records cover, each once: two 8-byte records
    // overlapping by four give 12, and 32 bytes with two more inside them, plus one further on,
    // give 33.
    std::uint32_t fileBytes;
  };
  const std::size_t kEnd = SIZE_MAX;
  // In the case that mixes types, the record at FFFE sorts first and puts 22 and 23 at the start
  // of block 10000. The type 2 record then overwrites them with 0 and 1 and adds 2, so three bytes
  // count.
  const Case cases[] = {
      {"two records from the base",
       {RecordLine(1, 0x4000, Bytes(16)), RecordLine(1, 0x4010, Bytes(16, 16))},
       0x4000,
       0,
       kEnd,
       {{0, Bytes(32)}},
       32},
      {"a record straddling two blocks: its head",
       {RecordLine(1, 0x4FF8, Bytes(16))},
       0x4000,
       0,
       0,
       {{4088, Bytes(8)}},
       8},
      {"a record straddling two blocks: its tail",
       {RecordLine(1, 0x4FF8, Bytes(16))},
       0x5000,
       0,
       kEnd,
       {{0, Bytes(8, 8)}},
       8},
      {"a start record beyond the block", {RecordLine(1, 0x7000, Bytes(4))}, 0x5000, 0, 0, {}, 0},
      {"every record below the block",
       {RecordLine(1, 0x4000, Bytes(4)), RecordLine(1, 0x4100, Bytes(4))},
       0x5000,
       0,
       kEnd,
       {},
       0},
      {"a record ending on the block's last byte is not finished",
       {RecordLine(1, 0x4FFC, Bytes(4)), RecordLine(1, 0x5000, Bytes(1))},
       0x4000,
       0,
       0,
       {{4092, Bytes(4)}},
       4},
      {"a gap between records stays FF",
       {RecordLine(1, 0x4000, Bytes(2)), RecordLine(1, 0x4100, Bytes(2, 9))},
       0x4000,
       0,
       kEnd,
       {{0, Bytes(2)}, {0x100, Bytes(2, 9)}},
       4},
      {"a later record overlapping the one before wins",
       {RecordLine(1, 0x4000, Bytes(8)), RecordLine(1, 0x4004, Bytes(8, 100))},
       0x4000,
       0,
       kEnd,
       {{0, Bytes(4)}, {4, Bytes(8, 100)}},
       12},
      {"a record inside an earlier one leaves the rest of it",
       {RecordLine(1, 0x4000, Bytes(32)), RecordLine(1, 0x4004, Bytes(2, 4)),
        RecordLine(1, 0x4100, Bytes(1, 50))},
       0x4000,
       0,
       kEnd,
       {{0, Bytes(32)}, {0x100, Bytes(1, 50)}},
       33},
      {"type 1 and type 2 records mix",
       {RecordLine(2, 0x010000, Bytes(3)), RecordLine(1, 0xFFFE, Bytes(4, 20))},
       0x10000,
       0,
       kEnd,
       {{0, {0, 1, 2}}},
       3},
  };
  for (const auto& c : cases) {
    SRecordList list = Sorted(c.lines);
    BlockImage image;
    // Starts at a value no case expects, so the cases with 0 prove that BuildBlock sets it even
    // when no record touches the block.
    std::uint32_t fileBytes = 99;
    // An inclusive index, not a count. Every case has at least one record, so the subtraction
    // cannot wrap.
    std::size_t last = list.records.size() - 1;
    std::size_t result = BuildBlock(image, list, c.base, last, c.start, &fileBytes);
    EXPECT_EQ(result, c.result == kEnd ? last + 1 : c.result) << c.name;
    EXPECT_EQ(fileBytes, c.fileBytes) << c.name;
    // Comparing the whole array also checks that BuildBlock fills the gaps with FF itself, since
    // the image is handed over without being set.
    BlockImage expected;
    expected.fill(0xFF);
    for (const auto& [at, bytes] : c.bytes) {
      std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<long>(at));
    }
    EXPECT_EQ(image, expected) << c.name;
  }
}

TEST(FlashCommands, BlockCodes) {
  struct Case {
    std::uint32_t base;
    std::string code;
  };
  // The first two digits name a range and the last two the block within it, counted in steps of
  // 0x1000: 0xA000 is (0xA000 - 0x8000) / 0x1000 = 2 in range 08, hence 0802. The blocks from 4000
  // to 7000 each have a first pair of their own. A base outside 4000 to 3F000 or off a block
  // boundary gives the word error.
  const Case cases[] = {
      {0x4000, "0400"},  {0x5000, "0500"},  {0x6000, "0600"},   {0x7000, "0700"},
      {0x8000, "0800"},  {0x9000, "0801"},  {0xA000, "0802"},   {0xF000, "0807"},
      {0x10000, "0900"}, {0x1F000, "090F"}, {0x20000, "0A00"},  {0x2A000, "0A0A"},
      {0x30000, "0B00"}, {0x3F000, "0B0F"}, {0x3000, "error"},  {0x40000, "error"},
      {0x4800, "error"}, {0, "error"},      {0x3F001, "error"},
  };
  for (const auto& c : cases) EXPECT_EQ(BlockCode(c.base), c.code) << std::hex << c.base;
}

TEST(FlashCommands, ReadLineChecksumAndHex) {
  EXPECT_EQ(FlashReadCommand(BlockCode(0x13000)), "FR09,03,1000");
  EXPECT_EQ(FlashReadCommand(BlockCode(0x5000)), "FR05,00,1000");
  struct Case {
    std::string text;
    std::string sum;
  };
  // A plain sum of the byte pairs, kept to its low byte and not complemented as in an S-record: FF
  // + 02 = 101 gives 01, and 0A + 0B = 15. The first text is what a blank block 5000 is summed
  // over.
  const Case cases[] = {
      {"05002000" + std::string(8192, 'F'), "25"},  // 4096 x FF is a multiple of 256
      {"", "00"},
      {"FF01", "00"},
      {"FF02", "01"},
      {"0A0b7", "15"},  // a last single digit is ignored; digits in either case
      {"80808080", "00"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexChecksum(c.text), c.sum) << c.text.substr(0, 16);
  const std::uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
  EXPECT_EQ(BytesToHex(bytes, 4), "000FA5FF");
  EXPECT_EQ(BytesToHex(bytes, 0), "");
}

TEST(UpdatePlan, BlockOrderAndRefusals) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::vector<std::string> codes;
    float barMaximum;
  };
  const Case cases[] = {
      {"only the start block's range: 5000 is written blank first",
       {RecordLine(1, 0x4000, Bytes(4))},
       {"0500", "0400"},
       0x1000},
      {"every block up to the last record, blank ones included",
       {RecordLine(1, 0x4000, Bytes(4)), RecordLine(1, 0x8010, Bytes(4))},
       {"0500", "0600", "0700", "0800", "0400"},
       0x5010},
      {"a record straddling into the next block",
       {RecordLine(1, 0x5FF0, Bytes(32))},
       {"0500", "0600", "0400"},
       0x2FF0},
      {"data up to the last byte of the memory", {RecordLine(2, 0x3FFF0, Bytes(16))}, {}, 0x3CFF0},
  };
  for (const auto& c : cases) {
    UpdatePlan plan = PlanUpdate(Sorted(c.lines));
    std::vector<std::string> codes;
    for (const auto& b : plan.blocks) codes.push_back(b.block.code);
    if (!c.codes.empty()) {
      EXPECT_EQ(codes, c.codes) << c.name;
    }
    EXPECT_EQ(codes.front(), "0500") << c.name;
    EXPECT_EQ(codes.back(), "0400") << c.name;
    EXPECT_EQ(plan.barMaximum, c.barMaximum) << c.name;
    for (const auto& b : plan.blocks) {
      EXPECT_EQ(b.command.substr(0, 10), "FW" + b.block.code + "2000") << c.name;
      EXPECT_EQ(b.command.size(), 8204u);
      EXPECT_EQ(b.block.checksum, HexChecksum(b.command.substr(2, 8200)));
    }
  }
  // The top of the memory: no block past 3F000.
  EXPECT_EQ(PlanUpdate(Sorted({RecordLine(2, 0x3FFF0, Bytes(16))})).blocks.size(), 60u);

  struct Refusal {
    std::string name;
    std::vector<std::string> lines;
    std::uint32_t number;
    std::string description;
  };
  const Refusal refusals[] = {
      {"no data records",
       {RecordLine(0, 0, Bytes(3)), RecordLine(9, 0, {})},
       9,
       "Subscript out of range: the file holds no data records (S1 or S2)"},
      {"data only below the controller's memory",
       {RecordLine(1, 0x1000, Bytes(4))},
       9,
       "Subscript out of range: the file holds no data for the controller's memory from 0x4000 "
       "to 0x3FFFF"},
      {"data above the controller's memory",
       {RecordLine(1, 0x4000, Bytes(4)), RecordLine(2, 0x50000, Bytes(4))},
       errc::kFwCommandFailed,
       "There was a problem writing the fw command for block error: the file holds data at "
       "0x50000, outside the controller's memory from 0x4000 to 0x3FFFF; nothing was sent"},
      {"a record running past the top",
       {RecordLine(2, 0x3FFFE, Bytes(4))},
       errc::kFwCommandFailed,
       "There was a problem writing the fw command for block error: the file holds data at "
       "0x40000, outside the controller's memory from 0x4000 to 0x3FFFF; nothing was sent"},
  };
  for (const auto& r : refusals) {
    auto e = ErrorOf([&] { PlanUpdate(Sorted(r.lines)); });
    EXPECT_EQ(e.Number(), r.number) << r.name;
    EXPECT_EQ(e.Message(), r.description) << r.name;
    // Error 9 keeps the platform's own text; what is missing is the detail.
    if (r.number == 9) {
      EXPECT_EQ(e.Description(), "Subscript out of range") << r.name;
    }
  }
}

TEST(UpdatePlan, TheCheckListsTheBlocksOfAFile) {
  calvex::testing::TempFolder folder;
  // The file is deliberately out of address order, and its first record straddles the start of the
  // memory: of its 32 bytes, 16 lie below 0x4000 and 16 fall in block 4000.
  calvex::testing::WriteText(folder.File("code.mot"), RecordLine(1, 0x3FF0, Bytes(32)) + "\n" +
                                                          RecordLine(1, 0x5000, Bytes(16, 1)) +
                                                          "\n" + RecordLine(1, 0x4000, Bytes(8)) +
                                                          "\n");
  MicrocodeCheck check = CheckMicrocode(folder.File("code.mot"));
  EXPECT_EQ(check.records, 3u);
  EXPECT_EQ(check.skippedBytes, 16u);  // 3FF0..3FFF
  // Block 5000 comes first and block 4000 last, the order an update writes them; the checks below
  // index both entries.
  ASSERT_EQ(check.blocks.size(), 2u);
  EXPECT_EQ(check.blocks[0].code, "0500");
  EXPECT_EQ(check.blocks[0].base, 0x5000u);
  EXPECT_EQ(check.blocks[0].fileBytes, 16u);
  EXPECT_EQ(check.blocks[1].code, "0400");
  EXPECT_EQ(check.blocks[1].fileBytes, 16u + 8u - 8u);  // 4000..400F: two records overlap
  // The record at 3FF0 alone would leave 16 here, its 17th byte. Position 8 lies past the eight
  // bytes of the other record and so keeps 16 + 8 = 24.
  EXPECT_EQ(check.blocks[1].image[0], 0);  // the record at 4000 comes after the one at 3FF0
  EXPECT_EQ(check.blocks[1].image[8], 24);
  EXPECT_EQ(check.blocks[1].image[16], 0xFF);
}

}  // namespace
}  // namespace brellix::testing
