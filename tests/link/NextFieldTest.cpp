// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>

#include "link/NextField.h"

namespace brellix::wire {
namespace {

TEST(NextField, ReadsOneFieldAndLeavesTheRest) {
  struct Case {
    std::string rec;
    bool hex;
    std::int32_t value;
    std::string rest;
  };
  const Case cases[] = {
      {"0,00FF,FFFE", false, 0, "00FF,FFFE"},
      {"00FF,FFFE", true, 255, "FFFE"},
      {"FFFE", true, -2, ""},
      {"FFFF,", true, -1, ""},
      {"7fff,1", true, 32767, "1"},
      {"8000", true, -32768, ""},
      {"0000FFFF", true, -1, ""},  // leading zeros do not make a value too large
      {"1FFFF,2", true, 0, "2"},   // five significant digits do not fit 16 bits
      {"-1,2", true, 0, "2"},      // no sign in a hexadecimal field
      {" -123,4", false, -123, "4"},
      {",5", false, 0, "5"},  // an empty field
      {"", false, 0, ""},
      {"  12\r\n>", false, 12, ""},   // the last field takes the line end with it
      {"3\r\nMax,7", false, 3, "7"},  // a label between the fields is skipped
      {"1-2,3", false, 0, "3"},       // a misplaced minus sign
      {"--5", false, 0, ""},
      {"-", false, 0, ""},
      {"2147483647,", false, 2147483647, ""},
      {"-2147483648,", false, -2147483648, ""},
      {"2147483648,9", false, 0, "9"},  // too large for 32 bits
      {"12AB,1", false, 12, "1"},       // letters are no decimal digits
      {"x1y2z,", true, 0x12, ""},
      {"-2147483649,", false, 0, ""},              // too small for 32 bits
      {"0000000000000000000042,", false, 42, ""},  // leading zeros count for nothing
      {"- 5,", false, -5, ""},                     // the sign and its digits apart
      {std::string(64, '0') + ",1", false, 0, "1"},
      {std::string(63, '0') + "7,1", false, 7, "1"},  // 64 characters that count are read
      {std::string(64, '0') + "7,1", false, 0, "1"},  // 65 are too many
  };
  for (const auto& c : cases) {
    std::string rec = c.rec;
    EXPECT_EQ(NextField(rec, c.hex), c.value) << c.rec;
    EXPECT_EQ(rec, c.rest) << c.rec;
    std::string_view view = c.rec;
    EXPECT_EQ(NextField(view, c.hex), c.value) << c.rec;
    EXPECT_EQ(view, c.rest) << c.rec;
  }
}

TEST(NextField, WalksARecordFieldByField) {
  std::string rec = "0,   100,  -100,     0,     0,     0,    -1\r";
  std::int32_t values[7];
  for (auto& v : values) v = NextField(rec, false);
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[1], 100);
  EXPECT_EQ(values[2], -100);
  EXPECT_EQ(values[6], -1);
  EXPECT_EQ(rec, "");
  EXPECT_EQ(NextField(rec, false), 0);  // past the end: nothing left, nothing raised
}

// The rule a decimal field follows, written plainly: the characters that count gathered, at
// most 64 of them, and read together as one 32-bit number.
std::int32_t GatheredValue(std::string_view field) {
  std::string digits;
  for (char c : field.substr(0, field.find(','))) {
    if ((c >= '0' && c <= '9') || c == '-') digits += c;
  }
  if (digits.size() > 64) return 0;
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return ec == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

TEST(NextField, DecimalFieldsReadAsTheirGatheredCharacters) {
  // Records of random fields, the blanks, signs, digits and line ends of real ones among
  // characters that have no place there, walked field by field.
  std::mt19937 random(14);
  const std::string alphabet = "0123456789999---      ,,,A>\r\n";
  for (int round = 0; round < 20000; ++round) {
    std::string rec;
    const int size = static_cast<int>(random() % 30);
    for (int i = 0; i < size; ++i) rec += alphabet[random() % alphabet.size()];
    std::string_view view = rec;
    for (int field = 0; !view.empty(); ++field) {
      const std::size_t comma = view.find(',');
      const std::string_view rest =
          comma == std::string_view::npos ? std::string_view() : view.substr(comma + 1);
      const std::int32_t expected = GatheredValue(view);
      EXPECT_EQ(NextField(view, false), expected) << '"' << rec << "\" field " << field;
      EXPECT_EQ(view, rest) << '"' << rec << '"';  // taken up to and with its comma
    }
  }
}

}  // namespace
}  // namespace brellix::wire
