// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include "automation/Error.h"
#include "brellix/UnlockCode.h"

namespace brellix {
namespace {

class UnlockCodeTest : public ::testing::Test {
 protected:
  ~UnlockCodeTest() override { SetUnlockCode("KVM3158926"); }
};

TEST_F(UnlockCodeTest, StartsAsTheFactoryCodeAndTakesAnyTenCharacters) {
  EXPECT_EQ(UnlockCode(), "KVM3158926");
  SetUnlockCode("abc-DEF 12");
  EXPECT_EQ(UnlockCode(), "abc-DEF 12");
}

TEST_F(UnlockCodeTest, RefusesACodeOfAnyOtherLengthAndKeepsTheOldOne) {
  SetUnlockCode("ABCDEFGHIJ");
  // The lengths are 0, 9, 11 and 12: spaces count and are not trimmed, so the last is refused too.
  for (const std::string bad : {"", "ABCDEFGHI", "ABCDEFGHIJK", "KVM 3158926 "}) {
    try {
      SetUnlockCode(bad);
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.Number(), automation::runtime::kInvalidArgument);
      EXPECT_EQ(e.Description(),
                "The unlock code must be 10 characters long, not " + std::to_string(bad.size()));
    }
    EXPECT_EQ(UnlockCode(), "ABCDEFGHIJ");
  }
}

}  // namespace
}  // namespace brellix
