// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The controller's side of a microcode update, on exact bytes: "FU" and its question, the update
// mode's echo, the write and read-back of a block, and the start block that makes the microcode
// whole again.
#include <gtest/gtest.h>

#include <cstdio>

#include "SimFixture.h"

namespace brellix::sim::testing {
namespace {

// A "FW" line for the block `code` whose bytes are all `fill`.
std::string FwLine(const std::string& code, std::uint8_t fill, int checksumError = 0) {
  char pair[3];
  std::snprintf(pair, sizeof pair, "%02X", fill);
  std::string data;
  for (int i = 0; i < 4096; ++i) data += pair;
  unsigned sum = std::stoul(code.substr(0, 2), nullptr, 16) +
                 std::stoul(code.substr(2, 2), nullptr, 16) + 0x20 + 4096u * fill;
  std::snprintf(pair, sizeof pair, "%02X", (sum + static_cast<unsigned>(checksumError)) & 0xFF);
  return "FW" + code + "2000" + data + pair;
}

std::string Digits(std::uint8_t fill) {
  char pair[3];
  std::snprintf(pair, sizeof pair, "%02X", fill);
  std::string data;
  for (int i = 0; i < 4096; ++i) data += pair;
  return data;
}

class FlashModeTest : public SimFixture {
 protected:
  // The update mode, entered from a running controller.
  void EnterUpdateMode() {
    Restart();
    Unlock();
    EXPECT_EQ(Exchange("FU\r"), "FU\r\nErase the microcode and start the update (Y/N)?");
    EXPECT_EQ(Exchange("Y\r", 0.3), "Y\r\nMicrocode erased\r\n>");
  }
};

TEST_F(FlashModeTest, FuNeedsTheCodeAndAsksFirst) {
  Restart();
  EXPECT_EQ(Exchange("FU\r"),
            "FU\r\n\x15"
            "E103 Command locked\r\n>");
  Unlock();
  Exchange("FU\r");
  EXPECT_EQ(Exchange("N\r"), "N\r\nUpdate cancelled\r\n>");
  EXPECT_FALSE(model->State().bootLoader) << "nothing erased";
  EXPECT_EQ(Exchange("SF\r"), "SF\r\n" + Value("100"));
}

TEST_F(FlashModeTest, WritesAndReadsBlocksAndTheStartBlockMakesTheMicrocodeWhole) {
  EnterUpdateMode();
  EXPECT_TRUE(model->State().bootLoader) << "erased: only the boot loader would start";
  const std::string line = FwLine("0500", 0x5A);
  std::string echo;
  for (char c : line) echo += Exchange(std::string(1, c), 0.0);
  EXPECT_EQ(echo, line) << "every character echoed at once";
  EXPECT_EQ(Exchange("\r", 0.5), "\r\n");
  EXPECT_EQ(Collect(1.0), Plain()) << "written after a second";
  ASSERT_EQ(model->State().flash.count(0x5000), 1u);
  EXPECT_EQ(model->State().flash.at(0x5000)[4095], 0x5A);
  EXPECT_EQ(Exchange("FR05,00,1000\r"), "FR05,00,1000\r\n" + Digits(0x5A) + "\r\n>");
  EXPECT_EQ(Exchange("FR0A,0F,1000\r"), "FR0A,0F,1000\r\n" + Digits(0xFF) + "\r\n>");

  // A line whose checksum is wrong writes nothing.
  EXPECT_EQ(Exchange(FwLine("0600", 1, 1) + "\r", 2.0).substr(8204),
            "\r\n\x15"
            "E102 Flash write checksum failed\r\n>");
  EXPECT_EQ(model->State().flash.count(0x6000), 0u);

  // The start block: the microcode will start again, and reading back needs the code.
  Exchange(FwLine("0400", 0x11) + "\r", 2.0);
  EXPECT_FALSE(model->State().bootLoader);
  EXPECT_EQ(Exchange("FR04,00,1000\r"),
            "FR04,00,1000\r\n\x15"
            "E103 Command locked\r\n>");
  Unlock();
  EXPECT_EQ(Exchange("FR04,00,1000\r").substr(14, 8), "11111111");
  std::string banner = Restart();
  EXPECT_NE(banner.find("Version 6.01"), std::string::npos);
}

TEST_F(FlashModeTest, FaultsInEchoAndReadBack) {
  Make("bad-echo=0500,bad-echo=0500,bad-readback=0500");
  EnterUpdateMode();
  const std::string line = FwLine("0500", 0x30);
  std::string echo;
  for (char c : line) echo += Exchange(std::string(1, c), 0.0);
  int wrong = 0;
  for (std::size_t i = 0; i < line.size(); ++i) wrong += echo[i] != line[i];
  EXPECT_EQ(wrong, 2);
  Exchange("\r", 2.0);
  EXPECT_EQ(model->State().flash.at(0x5000)[0], 0x30) << "the line itself arrived whole";
  std::string readBack = Exchange("FR05,00,1000\r");
  EXPECT_EQ(readBack.find(Digits(0x30)), std::string::npos);
  // The faults belong to the block's first line only.
  echo.clear();
  for (char c : line) echo += Exchange(std::string(1, c), 0.0);
  EXPECT_EQ(echo, line);
}

TEST_F(FlashModeTest, TheBootLoaderUpdatesWithoutTheCode) {
  Make("microcode-corrupt");
  EXPECT_EQ(Exchange("\x17", 0.5), "\x17");
  EXPECT_EQ(Exchange("\r"), "\r");
  EXPECT_EQ(Exchange("FU\r"), "\rErase the microcode and start the update (Y/N)?");
  EXPECT_EQ(Exchange("Y\r", 0.3), "Y\r\nMicrocode erased\r\n>");
  Exchange(FwLine("0400", 0) + "\r", 2.0);
  EXPECT_FALSE(model->State().bootLoader);
  EXPECT_NE(Restart().find("Version"), std::string::npos);
}

}  // namespace
}  // namespace brellix::sim::testing
