// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <array>

#include "DataFixture.h"

namespace brellix::testing {
namespace {

class Peaks : public DataFixture {
 protected:
  // The reply to "QP" with `body` between the first ACK and the closing ACK.
  static std::string QpReply(const std::string& body) {
    return "QP" + CR + ACK + body + CR + LF + ACK + CR + LF + ">";
  }

  std::array<std::int32_t, 12> AllPeaks() {
    std::array<std::int32_t, 12> p{};
    for (std::int16_t i = 1; i <= 12; ++i) p[i - 1] = controller->PeakFTData(i);
    return p;
  }
};

TEST_F(Peaks, AsciiReplyGivesMinimaThenMaxima) {
  port->On("QP\r", QpReply("Min,-5,0,0,0,0,3" + CR + LF + "Max,7,0,0,0,0,9"));
  EXPECT_EQ(controller->MinFx(true), -5);
  EXPECT_EQ(WrittenSinceMark(), "QP\r");
  EXPECT_EQ(controller->MinTz(), 3);
  EXPECT_EQ(controller->MaxFx(), 7);
  EXPECT_EQ(controller->MaxTz(), 9);
  EXPECT_EQ(WrittenSinceMark(), "QP\r");
}

TEST_F(Peaks, NamedPeaksReadTheirIndex) {
  port->On("QP\r", QpReply("Min,-1,-2,-3,-4,-5,-6,Max,1,2,3,4,5,6"));
  controller->ReadPeakData();
  using Read = std::int32_t (Controller::*)(bool);
  // A std::array: GCC's bounds sanitizer takes a plain array of pointers to the virtual members
  // of a final class for one indexed out of its bounds, and stops the test.
  const std::array<Read, 12> named = {&Controller::MinFx, &Controller::MinFy, &Controller::MinFz,
                                      &Controller::MinTx, &Controller::MinTy, &Controller::MinTz,
                                      &Controller::MaxFx, &Controller::MaxFy, &Controller::MaxFz,
                                      &Controller::MaxTx, &Controller::MaxTy, &Controller::MaxTz};
  const std::int32_t expected[] = {-1, -2, -3, -4, -5, -6, 1, 2, 3, 4, 5, 6};
  for (std::size_t i = 0; i < named.size(); ++i) {
    EXPECT_EQ((controller.get()->*named[i])(false), expected[i]) << i;
    EXPECT_EQ(controller->PeakFTData(static_cast<std::int16_t>(i + 1)), expected[i]) << i;
  }
  // One query in all: the reads after ReadPeakData return what it fetched.
  EXPECT_EQ(WrittenSinceMark(), "QP\r");
}

TEST_F(Peaks, BinaryReplyHoldsTwoBytesAndASeparatorPerPeak) {
  Apply({1, 0});
  std::string mins, maxs;
  for (int k = 0; k < 6; ++k) {
    mins += Field(-1000 * (k + 1), 2) + ",";
    maxs += Field(1000 * (k + 1), 2) + ",";
  }
  port->On("QP\r", QpReply("Min," + mins + CR + LF + "Max," + maxs));
  EXPECT_EQ(controller->MaxTy(true), 5000);
  EXPECT_EQ(AllPeaks(), (std::array<std::int32_t, 12>{-1000, -2000, -3000, -4000, -5000, -6000,
                                                      1000, 2000, 3000, 4000, 5000, 6000}));
}

TEST_F(Peaks, IndexOutsideTheTableFails) {
  for (std::int16_t index : {0, 13, -1}) {
    auto e = ErrorOf([&] { controller->PeakFTData(index); });
    EXPECT_EQ(e.Number(), automation::runtime::kSubscriptOutOfRange) << index;
  }
  EXPECT_EQ(port->Written(), "");

  // With a query, the peaks are updated before the index is refused.
  port->On("QP\r", QpReply("Min,1,1,1,1,1,1" + CR + LF + "Max,2,2,2,2,2,2"));
  auto e = ErrorOf([&] { controller->PeakFTData(13, true); });
  EXPECT_EQ(e.Number(), automation::runtime::kSubscriptOutOfRange);
  EXPECT_EQ(WrittenSinceMark(), "QP\r");
  EXPECT_EQ(controller->MaxTz(), 2);
}

TEST_F(Peaks, PeakOutsideSixteenBitsFailsAndKeepsThoseBefore) {
  port->On("QP\r", QpReply("Min,-1,-2,40000,-4,-5,-6,Max,1,2,3,4,5,6"));
  auto e = ErrorOf([&] { controller->ReadPeakData(); });
  EXPECT_EQ(e.Number(), automation::runtime::kOverflow);
  EXPECT_EQ(AllPeaks(), (std::array<std::int32_t, 12>{-1, -2}));
}

TEST_F(Peaks, ShortOrUnlabelledRepliesReadZeros) {
  // Without "Min," the text from the 4th character on is read; missing fields read 0.
  port->On("QP\r", "QP" + CR + ACK + "1,2,3" + CR + ACK + CR + ">");
  controller->ReadPeakData();
  auto peaks = AllPeaks();
  EXPECT_EQ(peaks[0], 1);
  EXPECT_EQ(peaks[1], 2);
  EXPECT_EQ(peaks[2], 3);
  for (int i = 3; i < 12; ++i) EXPECT_EQ(peaks[i], 0) << i;
}

TEST_F(Peaks, ClearPeaksSendsSc) {
  port->On("SC\r", Acked("SC"));
  controller->ClearPeaks();
  EXPECT_EQ(WrittenSinceMark(), "SC\r");
  port->On("SC\r", "SC" + CR + NAK + "E003 bad>");
  EXPECT_EQ(ErrorOf([&] { controller->ClearPeaks(); }).Number(), errc::FromController(3));
}

}  // namespace
}  // namespace brellix::testing
