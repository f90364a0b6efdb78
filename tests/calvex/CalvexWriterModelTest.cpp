// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ErrorMatchers.h"
#include "automation/Error.h"
#include "calvex/CalvexWriter.h"

namespace calvex {
namespace {

using testing::FailsWith;
constexpr auto kSubscript = automation::runtime::kSubscriptOutOfRange;

// The writer is const, so every call on it has to resolve to a getter. A property's getter and
// setter share one name and differ only in their arguments.
TEST(CalvexWriterModel, ANewObjectHoldsTheCreationValues) {
  const CalvexWriter w;
  EXPECT_EQ(w.PartType(), "");
  EXPECT_EQ(w.Time(), 0.0);
  EXPECT_EQ(w.SerialNumber(), "");
  EXPECT_EQ(w.ForceUnits(), "");
  EXPECT_EQ(w.TorqueUnits(), "");
  EXPECT_EQ(w.DistanceUnits(), "");
  EXPECT_EQ(w.Description(), "");
  for (double value :
       {w.CountsPerForce(), w.CountsPerTorque(), w.SoftwareVersion(), w.MaxForce(), w.MaxTorque(),
        w.Distance(), w.CalLow(), w.CalMid(), w.CalHigh(), w.CalFZLow(), w.CalFZHigh(), w.VerLow(),
        w.VerMid(), w.VerHigh(), w.VerFZLow(), w.VerFZHigh(), w.CountGain(), w.GainMultiplier()}) {
    EXPECT_EQ(value, 0.0);
  }
  for (std::int16_t value : {w.ToolFrame(), w.NumGages(), w.ToolNumber(), w.ThermistorValue(),
                             w.GainSlope(), w.DefaultResolution()}) {
    EXPECT_EQ(value, 0);
  }
  EXPECT_FALSE(w.HWTempComp());
  EXPECT_FALSE(w.WriteADCCountGain());
  EXPECT_FALSE(w.WriteTempCompInfo());
  for (std::int16_t i = 0; i < 6; ++i) EXPECT_EQ(w.AxisRange(i), 0.0) << "axis " << i;
  for (std::int16_t r = 0; r < 6; ++r) {
    for (std::int16_t c = 0; c < 8; ++c) EXPECT_EQ(w.CalibrationMatrix(r, c), 0.0);
  }
}

// One indexed property, reached through plain functions so that a table can hold them all.
struct IndexedProperty {
  const char* name;
  // Valid indexes run from 0 to count - 1, so count itself is the first index that has to be
  // refused.
  std::int16_t count;
  // Integer and floating-point properties both pass through double, which holds every 16-bit
  // integer exactly, so the equality checks stay exact for either kind.
  std::function<double(CalvexWriter&, std::int16_t)> get;
  std::function<void(CalvexWriter&, std::int16_t, double)> set;
};

// Fixing row 2 in the column entry makes the column limit matter: in a flat, row-by-row layout (2,
// 8) would be offset 24, the same as (3, 0). It would lie inside the storage, so only a check of
// the column itself can refuse it.
std::vector<IndexedProperty> IndexedProperties() {
  using W = CalvexWriter;
  using I = std::int16_t;
  // Narrows the table's double for the 16-bit setters. The tests pass 1, 99 and 10 to 17, so
  // nothing is lost; new test values have to stay within 16 bits too.
  const auto i16 = [](double v) { return static_cast<std::int16_t>(v); };
  return {
      {"UnbiasedVector", 8, [](W& w, I i) { return w.UnbiasedVector(i); },
       [=](W& w, I i, double v) { w.UnbiasedVector(i, i16(v)); }},
      {"BiasVectorString", 8, [](W& w, I i) { return w.BiasVectorString(i); },
       [=](W& w, I i, double v) { w.BiasVectorString(i, i16(v)); }},
      {"BigRodLength", 3, [](W& w, I i) { return w.BigRodLength(i); },
       [](W& w, I i, double v) { w.BigRodLength(i, v); }},
      {"SmallRodLength", 2, [](W& w, I i) { return w.SmallRodLength(i); },
       [](W& w, I i, double v) { w.SmallRodLength(i, v); }},
      {"BiasSlope", 6, [](W& w, I i) { return w.BiasSlope(i); },
       [=](W& w, I i, double v) { w.BiasSlope(i, i16(v)); }},
      {"AxisRange", 6, [](W& w, I i) { return w.AxisRange(i); },
       [](W& w, I i, double v) { w.AxisRange(i, v); }},
      // The matrix, once along a row and once down a column.
      {"CalibrationMatrixColumns", 8, [](W& w, I i) { return w.CalibrationMatrix(2, i); },
       [](W& w, I i, double v) { w.CalibrationMatrix(2, i, v); }},
      {"CalibrationMatrixRows", 6, [](W& w, I i) { return w.CalibrationMatrix(i, 7); },
       [](W& w, I i, double v) { w.CalibrationMatrix(i, 7, v); }},
  };
}

class IndexedPropertyTest : public ::testing::TestWithParam<IndexedProperty> {};

TEST_P(IndexedPropertyTest, EveryIndexInRangeHoldsItsOwnValue) {
  const IndexedProperty& p = GetParam();
  CalvexWriter w;
  // The writes all come before the first read, and each index gets a different value (10, 11, 12
  // and so on), so two indexes that shared one slot would show up as a wrong value.
  for (std::int16_t i = 0; i < p.count; ++i) p.set(w, i, 10 + i);
  for (std::int16_t i = 0; i < p.count; ++i) EXPECT_EQ(p.get(w, i), 10 + i) << "index " << i;
}

TEST_P(IndexedPropertyTest, AnIndexOutsideTheRangeIsError9AndStoresNothing) {
  const IndexedProperty& p = GetParam();
  CalvexWriter w;
  // Fills the slots with 1, so that a refused write of 99 that still reached one of them is seen
  // in the last loop.
  for (std::int16_t i = 0; i < p.count; ++i) p.set(w, i, 1);
  // For a count of 8 the bad indexes are -1, 8, 9, -32768 and 32767. The casts are needed because
  // a braced list must have one element type, while -1 and p.count + 1 are int.
  for (std::int16_t bad :
       {static_cast<std::int16_t>(-1), p.count, static_cast<std::int16_t>(p.count + 1),
        std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()}) {
    EXPECT_TRUE(FailsWith(kSubscript, [&] { p.get(w, bad); })) << "get " << bad;
    EXPECT_TRUE(FailsWith(kSubscript, [&] { p.set(w, bad, 99); })) << "set " << bad;
  }
  for (std::int16_t i = 0; i < p.count; ++i) EXPECT_EQ(p.get(w, i), 1) << "index " << i;
}

// The property's name becomes the end of the test's name, so names in the table must be unique and
// hold only letters, digits or underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Properties, IndexedPropertyTest, ::testing::ValuesIn(IndexedProperties()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CalvexWriterModel, TheMatrixChecksRowAndColumnApart) {
  CalvexWriter w;
  EXPECT_TRUE(FailsWith(kSubscript, [&] { w.CalibrationMatrix(6, 0); }));
  EXPECT_TRUE(FailsWith(kSubscript, [&] { w.CalibrationMatrix(0, 8); }));
  EXPECT_TRUE(FailsWith(kSubscript, [&] { w.CalibrationMatrix(-1, 0); }));
  EXPECT_TRUE(FailsWith(kSubscript, [&] { w.CalibrationMatrix(0, -1); }));
  // The writing form has to check its indexes as well; here both are out of range at once.
  EXPECT_TRUE(FailsWith(kSubscript, [&] { w.CalibrationMatrix(6, 8, 1.0); }));
  // Row 5, column 7 is the last element, not a neighbour of another row.
  w.CalibrationMatrix(5, 7, 4.5);
  w.CalibrationMatrix(0, 0, -1.5);
  EXPECT_EQ(w.CalibrationMatrix(5, 7), 4.5);
  EXPECT_EQ(w.CalibrationMatrix(0, 0), -1.5);
  // Nothing was written to row 4, so a value here would mean that the write to (5, 7) landed one
  // row short.
  EXPECT_EQ(w.CalibrationMatrix(4, 7), 0.0);
}

TEST(CalvexWriterModel, SettersStoreAnyValueUnchanged) {
  CalvexWriter w;
  // Holds a comma, a line break, a control byte and 0xff, which never occurs in valid UTF-8, so a
  // setter that trimmed, escaped or re-encoded its text would fail.
  const std::string oddText = "a,b\r\nc\x06\xff";
  w.PartType(oddText);
  w.Description(oddText);
  w.Time(-1e300);
  w.MaxForce(std::numeric_limits<double>::infinity());
  w.CalLow(std::numeric_limits<double>::quiet_NaN());
  w.ToolFrame(-32768);
  w.DefaultResolution(32767);
  // Equality cannot tell -0.0 from 0.0, so the sign bit is checked below. NaN needs isnan for a
  // similar reason: it is unequal even to itself.
  w.AxisRange(5, -0.0);
  EXPECT_EQ(w.PartType(), oddText);
  EXPECT_EQ(w.Description(), oddText);
  EXPECT_EQ(w.Time(), -1e300);
  EXPECT_TRUE(std::isinf(w.MaxForce()));
  EXPECT_TRUE(std::isnan(w.CalLow()));
  EXPECT_EQ(w.ToolFrame(), -32768);
  EXPECT_EQ(w.DefaultResolution(), 32767);
  EXPECT_TRUE(std::signbit(w.AxisRange(5)));
}

TEST(CalvexWriterModel, AnswersToItsInterfaceAndTheEarlierOnes) {
  const CalvexWriter w;
  EXPECT_TRUE(w.Supports(CalvexWriterInterface::kInterfaceId));
  for (const auto& earlier : CalvexWriterInterface::kEarlierInterfaceIds) {
    EXPECT_TRUE(w.Supports(earlier)) << earlier.ToString();
  }
  // The class identity names what to create, not an interface to talk through, so it has to be
  // refused here.
  EXPECT_FALSE(w.Supports(CalvexWriter::kClassId));
  EXPECT_FALSE(w.Supports(automation::Identity{}));
  // Differs from kInterfaceId only in its last digit, 4 instead of 3, so a comparison that skipped
  // the low end would wrongly accept it.
  EXPECT_FALSE(w.Supports(automation::Identity::Parse("57320fed-2955-4100-aee1-96217732b8a4")));
}

TEST(Identity, ReadsAndWritesTheUsualForm) {
  // Parse must work at compile time, or the static_assert would not build. The first three groups
  // (16 hex digits) form high and the last two form low. Upper-case digits are accepted, and
  // ToString gives them back in lower case.
  constexpr auto id = automation::Identity::Parse("57320FED-2955-4100-aee1-96217732b8a3");
  static_assert(id.high == 0x57320fed29554100ull && id.low == 0xaee196217732b8a3ull);
  EXPECT_EQ(id.ToString(), "57320fed-2955-4100-aee1-96217732b8a3");
  EXPECT_EQ(id, CalvexWriterInterface::kInterfaceId);
  EXPECT_NE(id, CalvexWriterInterface::kEarlierInterfaceIds[0]);
  EXPECT_EQ(automation::Identity{}.ToString(), "00000000-0000-0000-0000-000000000000");
}

}  // namespace
}  // namespace calvex
