#include <gtest/gtest.h>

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

}  // namespace
}  // namespace brellix::wire
