// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Finding a value in a dump and comparing it: strict, tolerant, and what is not a number.
#include <gtest/gtest.h>

#include "TransferFixture.h"
#include "calibration/TransferProcedures.h"

namespace brellix::testing {
namespace {

using DumpCheck = TransferFixture;

TEST_F(DumpCheck, CheckDumpValueCases) {
  // The values hold what a reader of numbers can trip over: a minus zero, a second sign inside a
  // number, a sign with no digit, a letter, and a key with nothing after it. Gtemp comes last but
  // one so that the skip past "x" runs through "End = " to the end of the dump and finds no digit.
  const std::string dump = "DS\r\n" + ACK +
                           "Fscalar = 8192  Tscalar = 8193\r\nFcounts = -0  Tcounts = 40\r\n"
                           "Frated = 581  Trated = 1-2\r\nBtemp = -  Gtemp = x\r\nEnd = ";
  const struct {
    std::string name, key;
    double expected;
    bool tolerant;
    std::string message;  // empty: passes
  } cases[] = {
      {"strict match", "Fscalar = ", 8192, false, ""},
      {"found in any letter case", "FSCALAR = ", 8192, false, ""},
      {"expected rounded half to even", "Fscalar = ", 8192.5, false, ""},
      {"strict one above", "Tscalar = ", 8192, false,
       "Values don't match. Expected: 8192 Found: 8193"},
      {"tolerant one above", "Tscalar = ", 8192, true, ""},
      {"tolerant one below", "Frated = ", 582, true, ""},
      {"tolerant two away", "Frated = ", 583, true, "Values don't match. Expected: 583 Found: 581"},
      {"minus zero is not zero", "Fcounts = ", 0, false,
       "Values don't match. Expected: 0 Found: -0"},
      {"minus zero is a number", "Fcounts = ", 0, true, ""},
      {"expected with a fraction", "Tcounts = ", 40.4, false, ""},
      {"message shows the expected value as given", "Tcounts = ", 41.25, false,
       "Values don't match. Expected: 41.25 Found: 40"},
      {"not found", "Number = ", 6, false, "Value not found : Number = "},
      {"two signs", "Trated = ", 1, true, "Bad number formatting. Expected:1 Received:1-2"},
      {"a sign alone", "Btemp = ", 5, true, "Bad number formatting. Expected:5 Received:-"},
      {"no number before the end: strict", "End = ", 5, false,
       "Values don't match. Expected: 5 Found: "},
      {"no number before the end: tolerant", "End = ", 5, true,
       "Bad number formatting. Expected:5 Received:"},
      {"the skip goes past other characters", "Gtemp = ", 5, true,
       "Bad number formatting. Expected:5 Received:"},
  };
  for (const auto& c : cases) {
    ScriptedUserInterface boxes;
    // A transfer and an interface for each case keep the box count below to that case alone.
    calibration::CalTransfer t(*clock, boxes, {});
    // The last argument is left out, which lets a key match in the middle of a line, as "Tscalar =
    // " must.
    const bool passed = calibration::CheckDumpValue(t, dump, c.key, c.expected, c.tolerant);
    EXPECT_EQ(passed, c.message.empty()) << c.name;
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.Boxes().empty()) << c.name;
    } else {
      // An assertion, because the next lines index the first box.
      ASSERT_EQ(boxes.Boxes().size(), 1u) << c.name;
      EXPECT_EQ(boxes.Boxes()[0].text, c.message) << c.name;
      EXPECT_EQ(boxes.Boxes()[0].buttons, MessageButtons::Ok);
    }
  }
}

TEST_F(DumpCheck, AxisKeysAreFoundWhereALineBegins) {
  // Axis 0's bias slope of 2 followed by its gain value 0 reads like the start of axis 2's line.
  const std::string dump =
      "Axis   Bias  Slope   Gain  Slope\r\n"
      "  0      0      2      0     10\r\n"
      "  1      0      5      0     10\r\n"
      "  2      0     -4      0     10\r\n";
  // With the last argument true the key counts only at the start of a line, so this reads -4 from
  // axis 2's own line.
  EXPECT_TRUE(calibration::CheckDumpValue(transfer, dump, "  2      0", -4, false, true));
  // Here the key first matches inside axis 0's line, where the number that follows is 10 and not
  // -4.
  EXPECT_FALSE(calibration::CheckDumpValue(transfer, dump, "  2      0", -4, false, false))
      << "anywhere, the key finds axis 0's line";
  EXPECT_FALSE(calibration::CheckDumpValue(transfer, dump, "  3      0", 1, false, true));
  // The last box is the one to look at, since the failed check before it showed a box too.
  EXPECT_EQ(BoxTexts().back(), "Value not found :   3      0");
}

}  // namespace
}  // namespace brellix::testing
