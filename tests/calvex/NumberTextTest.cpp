// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ErrorMatchers.h"
#include "NumberText.h"
#include "automation/Error.h"

namespace calvex {
namespace {

using testing::FailsWith;
namespace runtime = automation::runtime;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TextToNumber {
  std::string text;
  double value;
};

// Leading blanks are skipped, then the longest prefix that forms a decimal number counts, and no
// number at all gives 0. In "1e" the exponent has no digits, so only the 1 is taken; "0x10" stops
// at the x and gives 0. Too large a value becomes infinity here instead of an error.
TEST(LenientNumber, TakesTheLongestLeadingNumber) {
  const TextToNumber cases[] = {
      {"", 0.0},          {"12.5", 12.5},      {"  -3.25abc", -3.25},
      {"abc", 0.0},       {"1e3", 1000.0},     {"1e", 1.0},
      {"1.5e-2x", 0.015}, {".5", 0.5},         {"5.", 5.0},
      {"+7", 7.0},        {"-", 0.0},          {"1.2.3", 1.2},
      {"12.5,", 12.5},    {"\t\r\n 4", 4.0},   {"nan", 0.0},
      {"inf", 0.0},       {"0x10", 0.0},       {"1E+2", 100.0},
      {"-.25", -0.25},    {"1e-999", 0.0},     {"1e999", kInf},
      {"-1e999", -kInf},  {"0e999", 0.0},      {"007", 7.0},
      {"1 2", 1.0},       {"0.000e9999", 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(LenientNumber(c.text), c.value) << '"' << c.text << '"';
}

// Blanks, line breaks included, may stand on both sides. A value too small for a double quietly
// becomes 0; only the large end is an error.
TEST(StrictNumber, ReadsAWholeNumberBetweenBlanks) {
  const TextToNumber cases[] = {
      {"12", 12.0}, {" 12.5 ", 12.5}, {"-0.5", -0.5},     {"1E+2", 100.0}, {"+3", 3.0},
      {".5", 0.5},  {"5.", 5.0},      {"\r660\n", 660.0}, {"1e-999", 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(StrictNumber(c.text), c.value) << '"' << c.text << '"';
}

// Several of these texts are fine for LenientNumber, which reads "12a" as 12 and "1e" as 1. Here a
// leftover character or an empty text is a mismatch.
TEST(StrictNumber, RejectsAnythingElseAsTypeMismatch) {
  for (const char* text : {"", " ", "abc", "12a", "1 2", "-", ".", "e5", "1e", "nan", "inf", "0x10",
                           "1,5", "--1", "1e+"}) {
    EXPECT_TRUE(FailsWith(runtime::kTypeMismatch, [&] { StrictNumber(text); }))
        << '"' << text << '"';
  }
}

TEST(StrictNumber, TooLargeForADoubleIsOverflow) {
  EXPECT_TRUE(FailsWith(runtime::kOverflow, [] { StrictNumber("1e999"); }));
  EXPECT_TRUE(FailsWith(runtime::kOverflow, [] { StrictNumber("-1e400"); }));
}

// Rounding comes before the range check: 32767.4 becomes 32767 and fits, and -32768.5 is a tie
// that goes to the even -32768 and fits as well.
TEST(StrictInteger, RoundsHalvesToEvenWithinSixteenBits) {
  const struct {
    const char* text;
    std::int16_t value;
  } cases[] = {{"2.5", 2},       {"3.5", 4},         {"-2.5", -2},       {"0.49", 0},
               {"32767", 32767}, {"32767.4", 32767}, {"-32768", -32768}, {"-32768.5", -32768},
               {"12", 12},       {" 7 ", 7}};
  for (const auto& c : cases) EXPECT_EQ(StrictInteger(c.text), c.value) << c.text;
}

TEST(StrictInteger, OutsideSixteenBitsIsOverflow) {
  // 32767.5 is the mirror case: the tie goes to the even 32768, one past the largest 16-bit value.
  for (const char* text : {"32767.5", "32768", "-32769", "40000", "1e10"}) {
    EXPECT_TRUE(FailsWith(runtime::kOverflow, [&] { StrictInteger(text); })) << text;
  }
  EXPECT_TRUE(FailsWith(runtime::kTypeMismatch, [] { StrictInteger("abc"); }));
}

TEST(RoundedInteger, RoundsHalvesToEvenAndChecksTheRange) {
  EXPECT_EQ(RoundedInteger(0.5), 0);
  EXPECT_EQ(RoundedInteger(1.5), 2);
  EXPECT_EQ(RoundedInteger(-1.5), -2);
  EXPECT_EQ(RoundedInteger(-32768.0), -32768);
  // NaN compares false with both limits, so a check that only asks whether the value is too small
  // or too large would let it through.
  for (double value : {32768.0, -32769.0, kInf, -kInf, kNaN}) {
    EXPECT_TRUE(FailsWith(runtime::kOverflow, [&] { RoundedInteger(value); })) << value;
  }
}

TEST(ToDouble, EmptyIsZeroAndTheRestIsStrict) {
  EXPECT_EQ(ToDouble(""), 0.0);
  EXPECT_EQ(ToDouble("25"), 25.0);
  // Only a text of length zero counts as 0. A single blank already goes the strict way and is
  // refused.
  EXPECT_TRUE(FailsWith(runtime::kTypeMismatch, [] { ToDouble(" "); }));
  EXPECT_TRUE(FailsWith(runtime::kTypeMismatch, [] { ToDouble("x"); }));
}

TEST(Spaces, GivesThatManyOrNone) {
  EXPECT_EQ(Spaces(4), "    ");
  EXPECT_EQ(Spaces(0), "");
  EXPECT_EQ(Spaces(-3), "");
}

// Width is a minimum, so 123456.7 keeps its 8 characters in a width of 5. Negative width or
// decimals act as 0. Exact ties go to the even digit: 2.5 gives 2, 3.5 gives 4 and 0.125 gives
// 0.12. A value that rounds to zero loses its minus sign, as -0.4 does without decimals.
TEST(FormatFixed, RoundsAndAlignsRight) {
  const struct {
    double value;
    std::int16_t width;
    std::int16_t decimals;
    const char* text;
  } cases[] = {
      {12.34567, 9, 6, "12.345670"},
      {-3.0, 6, 0, "    -3"},
      {1.25, 8, 4, "  1.2500"},
      {0.0, 5, 0, "    0"},
      {123456.7, 5, 1, "123456.7"},
      {1.5, 0, 3, "1.500"},
      {0.0, 9, 6, " 0.000000"},
      {-0.0000001, 9, 6, " 0.000000"},
      {-0.0, 4, 1, " 0.0"},
      {2.5, 0, 0, "2"},
      {3.5, 0, 0, "4"},
      {-0.4, 3, 0, "  0"},
      {660.0, 7, 1, "  660.0"},
      {-1.25, 6, -2, "    -1"},
      {7.0, -5, 0, "7"},
      {0.125, 0, 2, "0.12"},
      {1e20, 0, 0, "100000000000000000000"},
      {-12345.0, 6, 0, "-12345"},
      {1.5, 0, 2, "1.50"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.text)
        << c.value << " width " << c.width << " decimals " << c.decimals;
  }
}

TEST(FormatFixed, ManyDecimalsOfAHugeNumber) {
  const std::string text = FormatFixed(-1.7976931348623157e308, 0, 400);
  // One sign, 309 digits before the point, the point and 400 decimals make 711 characters, so a
  // short fixed buffer would not do.
  EXPECT_EQ(text.size(), 1 + 309 + 1 + 400u);
  EXPECT_EQ(text.substr(0, 5), "-1797");
}

TEST(FormatFixed, ANumberWithoutDigitsIsOverflow) {
  for (double value : {kInf, -kInf, kNaN}) {
    EXPECT_TRUE(FailsWith(runtime::kOverflow, [&] { FormatFixed(value, 9, 6); }));
  }
}

// Rounds to 15 significant digits, drops trailing zeros after the point and never uses an
// exponent. 123456789012345678 keeps the digits 123456789012346 and is filled up with three zeros,
// while 1e-5 is written out as 0.00001. Negative zero comes out as plain 0.
TEST(FormatGeneral, ShortestPlainTextOfFifteenDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {250.0, "250"},
      {0.5, "0.5"},
      {660.0, "660"},
      {0.0, "0"},
      {-0.0, "0"},
      {-60.0, "-60"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {123456789012345678.0, "123456789012346000"},
      {1e-5, "0.00001"},
      {-1.25e-7, "-0.000000125"},
      {1e20, "100000000000000000000"},
      {1234.5, "1234.5"},
      {99.9999999999999999, "100"},
      {1.0, "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text) << c.value;
}

// Infinity and NaN raise the same error as in FormatFixed, so neither formatter can put such a
// word into a text.
TEST(FormatGeneral, ANumberWithoutDigitsIsOverflow) {
  for (double value : {kInf, -kInf, kNaN}) {
    EXPECT_TRUE(FailsWith(runtime::kOverflow, [&] { FormatGeneral(value); }));
  }
}

}  // namespace
}  // namespace calvex
