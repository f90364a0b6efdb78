// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The fixed-size rings that hold each controller's last records.
#include <gtest/gtest.h>

#include <array>

#include "dashboard/Ring.h"

namespace brellix::cli::dashboard {
namespace {

// Exercises a ring that numbers items from 0 as they are pushed and keeps only the newest, up to
// its capacity. First and Next bound the numbers still held, and From and At take those numbers,
// not positions in the storage. With ten pushed into room for four, 6 to 9 remain.
TEST(RingTest, KeepsTheNewestItemsInTheRoomItWasGiven) {
  Ring<int> ring(4);
  EXPECT_EQ(ring.Size(), 0u);
  EXPECT_TRUE(ring.From(0, 10).empty());
  for (int i = 0; i < 10; ++i) ring.Push(i);
  EXPECT_EQ(ring.Capacity(), 4u);
  EXPECT_EQ(ring.Size(), 4u);
  EXPECT_EQ(ring.First(), 6u);
  EXPECT_EQ(ring.Next(), 10u);
  EXPECT_EQ(ring.From(0, 10), (std::vector<int>{6, 7, 8, 9})) << "what was overwritten is skipped";
  EXPECT_EQ(ring.From(8, 10), (std::vector<int>{8, 9}));
  EXPECT_EQ(ring.From(7, 2), (std::vector<int>{7, 8}));
  EXPECT_TRUE(ring.From(10, 10).empty());
  EXPECT_EQ(ring.At(9), 9);
}

// Five pushes leave Next at 5, and clearing keeps it there, so 42 becomes number 5 and no number
// is used twice.
TEST(RingTest, ClearingForgetsTheItemsButNotTheNumbers) {
  Ring<int> ring(3);
  for (int i = 0; i < 5; ++i) ring.Push(i);
  ring.Clear();
  EXPECT_EQ(ring.Size(), 0u);
  EXPECT_TRUE(ring.From(0, 10).empty());
  ring.Push(42);
  EXPECT_EQ(ring.First(), 5u);
  EXPECT_EQ(ring.From(0, 10), (std::vector<int>{42}));
}

TEST(RingTest, AnHourOfRecordsTakesNoMoreRoomThanAMinute) {
  Ring<std::array<double, 8>> ring(6000);
  for (int i = 0; i < 100 * 3600; ++i) ring.Push({static_cast<double>(i)});
  EXPECT_EQ(ring.Size(), 6000u);
  EXPECT_EQ(ring.Capacity(), 6000u);
  // The last of 360,000 items has number 359,999, equal to the value stored in it.
  EXPECT_EQ(ring.At(ring.Next() - 1)[0], 100 * 3600 - 1);
}

}  // namespace
}  // namespace brellix::cli::dashboard
