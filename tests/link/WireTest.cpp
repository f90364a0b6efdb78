// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <string>

#include "link/Errors.h"
#include "link/Wire.h"

namespace brellix::wire {
namespace {

TEST(Wire, BytesToLongReadsBigEndianTwosComplement) {
  struct Case {
    // Built with an explicit length, because a zero byte would otherwise end the literal:
    // "\x00\x05\x99" must arrive as three characters.
    std::string text;
    int n;
    std::int32_t expected;
  };
  // The sign comes from the top bit of the n bytes: 80 00 is 32768 - 65536 = -32768, and FF FF FE
  // is 16777214 - 16777216 = -2.
  const Case cases[] = {
      {std::string("\x00\x00", 2), 2, 0},
      {std::string("\x01\x02", 2), 2, 258},
      {std::string("\x7f\xff", 2), 2, 32767},
      {std::string("\x80\x00", 2), 2, -32768},
      {std::string("\xff\xff", 2), 2, -1},
      {std::string("\x00\x00\x01", 3), 3, 1},
      {std::string("\x7f\xff\xff", 3), 3, 8388607},
      {std::string("\x80\x00\x00", 3), 3, -8388608},
      {std::string("\xff\xff\xfe", 3), 3, -2},
      // Only the first n characters count.
      {std::string("\x00\x05\x99", 3), 2, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BytesToLong(c.text, c.n), c.expected) << "n=" << c.n;
  }
}

TEST(Wire, ShortTextReadsAsFarAsItGoes) {
  EXPECT_EQ(BytesToLong(std::string("\x01", 1), 2), 1);
  // Two bytes where three are asked for give 65535, not -1: the sign is not taken from the top bit
  // of a shorter text.
  EXPECT_EQ(BytesToLong(std::string("\xff\xff", 2), 3), 0xFFFF);
  EXPECT_EQ(BytesToLong("", 2), 0);
}

TEST(Wire, ByteSumAddsEveryByteModulo256) {
  // Lengths on both sides of the eight bytes taken at a time, with bytes that carry.
  for (std::size_t size : {0u, 1u, 7u, 8u, 9u, 13u, 16u, 17u, 64u}) {
    for (int fill : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      std::string bytes;
      unsigned expected = 0;
      for (std::size_t i = 0; i < size; ++i) {
        // Every third byte is the fill; the others vary with their position, for example 7 * 37 +
        // 11 = 270, which the cast cuts to 14.
        const auto b = static_cast<unsigned char>(i % 3 == 0 ? fill : i * 37 + 11);
        bytes.push_back(static_cast<char>(b));
        expected += b;
      }
      // Eight bytes with fill FF add up to 1267, so the expected sum is 1267 - 4 * 256 = 243.
      EXPECT_EQ(ByteSum(bytes), expected % 256) << size << " bytes, fill " << fill;
    }
  }
}

TEST(Wire, BytesToInt16) {
  EXPECT_EQ(BytesToInt16(255, 255), -1);
  EXPECT_EQ(BytesToInt16(0x7f, 0xff), 32767);
  EXPECT_EQ(BytesToInt16(0x80, 0x00), -32768);
  EXPECT_EQ(BytesToInt16(1, 2), 258);
}

TEST(Wire, BlankCommands) {
  EXPECT_TRUE(IsBlankCommand(""));
  EXPECT_TRUE(IsBlankCommand("   "));
  EXPECT_TRUE(IsBlankCommand(" \t "));
  EXPECT_FALSE(IsBlankCommand(" x "));
  // Spaces and tabs are blank, but a carriage return counts as content.
  EXPECT_FALSE(IsBlankCommand("\r"));
}

TEST(Wire, MonitorOnCommands) {
  struct Case {
    const char* command;
    bool on;
  };
  // Letter case and inner blanks do not matter, and "SM" needs a number other than zero after it.
  // A match inside quotes counts, while a digit straight before "SM" prevents it.
  const Case cases[] = {
      {"SM1", true},  {"sm1", true},         {"Sm 1", true},  {"SM0", false},
      {"SM", false},  {"1SM", false},        {"SF1", false},  {"MS1", false},
      {"SM01", true}, {"ZC0,\"SM1\"", true}, {"1SM1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsMonitorOnCommand(c.command), c.on) << c.command;
}

TEST(Errors, NumbersAndTexts) {
  struct Case {
    automation::Error error;
    std::uint32_t number;
    std::string text;
  };
  // The controller's own codes are added to 800409A6 hex: 105 is 69 hex and gives 80040A0F, 150 is
  // 96 hex and gives 80040A3C. A bad data mode and a bad data type share one number, so only the
  // text tells them apart.
  const Case cases[] = {
      {errors::OpenFailed("/dev/ttyS9"), 0x800409A6u, "Open Failed on /dev/ttyS9."},
      {errors::OpenInUse("COM1"), 0x800409A7u,
       "Open Succeeded, but another application may be using COM1."},
      {errors::InvalidDataMode(5), 0x800409ACu, "5 is not a valid data mode"},
      {errors::InvalidDataType(-3), 0x800409ACu, "-3 is not a valid data type"},
      {errors::NotResponding(errors::Silence::kReset), 0x800409ADu,
       "Controller is off or is not responding"},
      {errors::NoPortOpen(), 0x800409AEu, "No port has been opened successfully."},
      {errors::CalInfoNotFound(2, "tool"), 0x800409B1u,
       "The calibration information for the transducer at tool frame 2 (tool) could not be "
       "found.  Please specify the dat file containing this information."},
      {errors::ControllerRefusal(105, "E105>"), 0x80040A0Fu,
       "Error Message From Controller: E105>"},
      {errors::ControllerReport(150, "E150 x"), 0x80040A3Cu, "E150 x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.Number(), c.number) << c.text;
    EXPECT_EQ(c.error.Description(), c.text);
  }
}

}  // namespace
}  // namespace brellix::wire
