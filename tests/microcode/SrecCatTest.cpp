// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Block images against srec_cat (Debian package srecord), an S-record tool of its own: for files
// made here with types S1 and S2, gaps, overlapping and unsorted records and lower-case digits,
// every block an update writes holds exactly what srec_cat makes of the file, filled with FF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "SRecordText.h"
#include "TempFolder.h"
#include "brellix/MicrocodeCheck.h"

namespace brellix::testing {
namespace {

constexpr std::uint32_t kMemoryStart = 0x4000;
constexpr std::uint32_t kMemoryEnd = 0x40000;

bool HaveSrecCat() {
  return std::system("command -v srec_cat >/dev/null 2>&1") == 0;
}

// The memory a file describes: every address has one value, so overlapping records agree, as
// srec_cat requires. Records cover random stretches of it, in random order.
std::string MakeFile(std::uint32_t seed, std::uint32_t top, int records) {
  std::mt19937 random(seed);
  auto value = [&](std::uint32_t address) {
    return static_cast<std::uint8_t>((address * 2654435761u) >> 24 ^ seed);
  };
  auto uniform = [&](std::uint32_t low, std::uint32_t high) {
    return std::uniform_int_distribution<std::uint32_t>(low, high)(random);
  };
  std::vector<std::string> lines;
  auto add = [&](std::uint32_t address, std::uint32_t length) {
    std::vector<std::uint8_t> data;
    for (std::uint32_t i = 0; i < length; ++i) data.push_back(value(address + i));
    const bool wide = address + length > 0x10000 || uniform(0, 3) == 0;
    lines.push_back(RecordLine(wide ? 2 : 1, address, data, uniform(0, 4) == 0));
  };
  for (int i = 0; i < records; ++i) {
    // Mostly inside the controller's memory, some below it (never written).
    std::uint32_t address = uniform(0x3800, top - 1);
    std::uint32_t length = std::min(uniform(0, 48), top - address);
    add(address, length);
  }
  add(0x4FF0, 32);  // across the first two blocks
  add(0x4FF8, 4);   // inside the one before
  std::shuffle(lines.begin(), lines.end(), random);
  std::string text = RecordLine(0, 0, {'c', 'o', 'd', 'e'}) + "\r\n";
  for (const auto& line : lines) text += line + "\r\n";
  return text + RecordLine(9, 0, {}) + "\r\n";
}

std::string ReadBinary(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(BlocksAgainstSrecCat, EveryBlockIsWhatSrecCatMakesOfTheFile) {
  if (!HaveSrecCat()) {
    GTEST_SKIP() << "srec_cat is not installed (Debian package srecord; scripts/install-deps "
                    "installs it)";
  }
  calvex::testing::TempFolder folder;
  struct Case {
    std::uint32_t seed;
    std::uint32_t top;  // one past the highest address a record may reach
    int records;
  };
  const Case cases[] = {{1, 0x6000, 40}, {2, 0x12000, 300}, {3, 0x40000, 2000}, {4, 0x9800, 5}};
  for (const auto& c : cases) {
    const std::string source = folder.File("code" + std::to_string(c.seed) + ".mot");
    const std::string image = folder.File("code" + std::to_string(c.seed) + ".bin");
    calvex::testing::WriteText(source, MakeFile(c.seed, c.top, c.records));
    const std::string command = "srec_cat '" + source + "' -Motorola -crop 0x4000 0x40000 " +
                                "-fill 0xFF 0x4000 0x40000 -offset -0x4000 -o '" + image +
                                "' -Binary 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "srec_cat refused " << source;
    const std::string memory = ReadBinary(image);
    ASSERT_EQ(memory.size(), kMemoryEnd - kMemoryStart);

    MicrocodeCheck check = CheckMicrocode(source);
    ASSERT_GE(check.blocks.size(), 2u);
    EXPECT_EQ(check.blocks.back().base, kMemoryStart) << "the start block goes last";
    for (const auto& block : check.blocks) {
      std::string expected = memory.substr(block.base - kMemoryStart, 4096);
      std::string got(block.image.begin(), block.image.end());
      EXPECT_TRUE(got == expected) << "seed " << c.seed << ", block " << block.code;
      auto fromFile =
          std::count_if(expected.begin(), expected.end(), [](char b) { return b != '\xFF'; });
      EXPECT_GE(block.fileBytes, static_cast<std::uint32_t>(fromFile)) << block.code;
    }
    // Every block from 5000 hex up, in order.
    for (std::size_t i = 0; i + 1 < check.blocks.size(); ++i) {
      EXPECT_EQ(check.blocks[i].base, 0x5000u + 0x1000u * i);
    }
  }
}

}  // namespace
}  // namespace brellix::testing
