// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <limits>

#include "calibration/TransferText.h"

namespace brellix::calibration {
namespace {

TEST(TransferText, RoundTextRoundsHalvesToEven) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {3, "3"},     {-12, "-12"},  {4.5, "4"},          {5.5, "6"},   {2.5, "2"},
      {-2.5, "-2"}, {0.5, "0"},    {-0.4, "0"},         {-0.0, "0"},  {1.5, "2"},
      {40, "40"},   {2.4999, "2"}, {99999.5, "100000"}, {-3.6, "-4"}, {1e10, "10000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundText(c.x), c.text) << c.x;
}

TEST(TransferText, FormatDecimal3WritesTheWholePartAndThreeDecimals) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {12, "12"},
      {12.5, "12.500"},
      {3.0625, "3.062"},  // half a thousandth goes to the even neighbour
      {-2.25, "-2.250"},
      {0.0005, "0.000"},  // a fraction, though it rounds to nothing
      {12.7, "12.700"},   // the rounded 13 goes back to 12
      {1000, "1000"},
      {40.5, "40.500"},
      {0.001, "0.001"},
      {-7, "-7"},
      {0, "0"},
      {-0.0, "0"},
      // A fraction that rounds up to a whole thousand carries into the whole part.
      {12.9996, "13.000"},
      {-12.9996, "-13.000"},
      // A negative value below 1 keeps its sign.
      {-0.5, "-0.500"},
      {-0.25, "-0.250"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDecimal3(c.x), c.text) << c.x;
}

TEST(TransferText, ShortestTextWritesWholeNumbersWithoutAPoint) {
  EXPECT_EQ(ShortestText(8192), "8192");
  EXPECT_EQ(ShortestText(0.4), "0.4");
  EXPECT_EQ(ShortestText(-3), "-3");
  EXPECT_EQ(ShortestText(40.5), "40.5");
  EXPECT_EQ(ShortestText(100000), "100000");
  EXPECT_EQ(ShortestText(0.0001), "0.0001");
  EXPECT_EQ(ShortestText(std::numeric_limits<double>::infinity()), "inf");
}

}  // namespace
}  // namespace brellix::calibration
