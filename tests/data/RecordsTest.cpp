// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <cstdio>

#include "DataFixture.h"

namespace brellix::testing {
namespace {

using Rec = std::array<std::int32_t, 7>;

// Scripts what the controller answers to Ctrl-T and checks how one data record is requested,
// waited for, parsed and stored. A test sets the assumed format with Apply, queues the reply with
// port->On, and then calls QuickData, which sends the request, takes as many characters as the
// format calls for, stores the values and purges the input. The accessors then read the stored
// record without traffic unless asked for a fresh one. Format and reply must be in place before
// QuickData runs. Waiting is measured on the fixture's clock, and a failed read leaves the stored
// record as it was.
class Records : public DataFixture {};

// ---- binary records ----

TEST_F(Records, BinaryRecordOfEveryShapeIsParsed) {
  // The length follows from the format: one leading byte, then two bytes per field, or three for
  // wide fields, plus a checksum byte when enabled. Types H and D carry six fields whatever axes
  // are enabled, type R only the enabled ones. FX and TZ wide without checksum thus take 1 + 2 * 3
  // = 7 bytes, and type R without axes a single byte.
  struct Case {
    std::string name;
    Format format;
    std::string bytes;  // exactly what the controller sends after Ctrl-T
    Rec expected;
  };
  // Fills the last four fields of a type H record: 5 bytes written out plus these 8 make the 13
  // expected. The explicit lengths are needed because the literals contain zero bytes, which would
  // otherwise end the string. Fields come high byte first, so 00 64 is 100 and FF 9C is -100.
  const std::string zeros8(8, '\0');
  const Case cases[] = {
      {"type H",
       {1, 0},
       std::string("\x00\x00\x64\xFF\x9C", 5) + zeros8,
       {0, 100, -100, 0, 0, 0, 0}},
      {"type D",
       {1, 1},
       "\x05" + Field(1, 2) + Field(-2, 2) + Field(3, 2) + Field(32767, 2) + Field(-32768, 2) +
           Field(6, 2),
       {5, 1, -2, 3, 32767, -32768, 6}},
      // Only type R carries wide fields.
      {"type H on a wide controller",
       {1, 0, false, true},
       std::string("\x00\x00\x64\xFF\x9C", 5) + zeros8,
       {0, 100, -100, 0, 0, 0, 0}},
      {"type D, disabled axes still sent",
       {1, 1, false, false, "FX"},
       std::string(1, '\0') + Field(7, 2) + Field(8, 2) + Field(9, 2) + Field(10, 2) +
           Field(11, 2) + Field(12, 2),
       {0, 7, 8, 9, 10, 11, 12}},
      {"type R, six narrow axes",
       {1, 2},
       "\x02" + Field(-1, 2) + Field(2, 2) + Field(-3, 2) + Field(4, 2) + Field(-5, 2) +
           Field(6, 2),
       {2, -1, 2, -3, 4, -5, 6}},
      {"type R, six wide axes",
       {1, 2, false, true},
       std::string(1, '\0') + Field(8388607, 3) + Field(-8388608, 3) + Field(-2, 3) +
           Field(40000, 3) + Field(-40000, 3) + Field(0, 3),
       {0, 8388607, -8388608, -2, 40000, -40000, 0}},
      {"type R, wide, FX and TZ",
       {1, 2, false, true, "fx tz"},
       std::string("\x00\x00\x01\x00\xFF\xFF\xFE", 7),
       {0, 256, 0, 0, 0, 0, -2}},
      {"type R, narrow, FY and TX",
       {1, 2, false, false, "FY,TX"},
       "\x01" + Field(-300, 2) + Field(300, 2),
       {1, 0, -300, 0, 300, 0, 0}},
      {"type R, no axes", {1, 2, false, false, ""}, "\x09", {9, 0, 0, 0, 0, 0, 0}},
      {"type H with checksum",
       {1, 0, true},
       [&] {
         // The leading byte is unsigned, so FF reads as 255 and not -1, while the fields are
         // signed: EE EE is 61166 - 65536 = -4370.
         std::string r = std::string("\xFF\x00\x64\xFF\x9C", 5) + std::string(8, '\xEE');
         return r + Sum(r);
       }(),
       {255, 100, -100, -4370, -4370, -4370, -4370}},
      {"type R, wide, FX and TZ, with checksum",
       {1, 2, true, true, "FXTZ"},
       [] {
         // The length of 1 matters: without it the literal would make an empty string and the
         // record would lose its leading byte.
         std::string r = std::string("\x00", 1) + Field(-7, 3) + Field(70000, 3);
         return r + Sum(r);
       }(),
       {0, -7, 0, 0, 0, 0, 70000}},
  };
  for (const auto& c : cases) {
    Apply(c.format);
    port->On(CTRL_T, c.bytes);
    controller->QuickData();
    // All seven slots are compared, so a disabled axis must read 0 even where the pass before left
    // a value in that slot.
    EXPECT_EQ(Record(), c.expected) << c.name;
    EXPECT_EQ(WrittenSinceMark(), CTRL_T) << c.name;
    // The purge comes last, so nothing left behind a good record can be taken for the start of the
    // next one.
    EXPECT_EQ(port->Calls().back(), "PurgeBuffers(15)") << c.name;
  }
}

TEST_F(Records, BinaryRecordIsReadAsOneBlockAndTheRestPurged) {
  Apply({1, 0});
  // Thirteen bytes are the whole record, and the line end and prompt behind it must be purged, not
  // parsed. Two bytes of 01 give 0x0101 = 257.
  port->On(CTRL_T, std::string(13, '\x01') + "\r\n>");
  double start = clock->Now();
  controller->QuickData();
  EXPECT_EQ(clock->Now(), start);  // no waiting when the record is there
  EXPECT_EQ(port->Unread(), "");
  EXPECT_EQ(controller->Fx(), 257);
}

// A bad sum differs from a short record: it has its own error number, and the input behind it is
// left alone instead of purged.
TEST_F(Records, BinaryChecksumMismatchKeepsTheLastRecordAndTheRestOfTheInput) {
  Apply({1, 0, true});
  std::string good = std::string("\x00", 1) + Field(11, 2) + std::string(10, '\0');
  port->On(CTRL_T, good + Sum(good));
  controller->QuickData();
  ASSERT_EQ(controller->Fx(), 11);

  std::string bad = std::string("\x00", 1) + Field(99, 2) + std::string(10, '\0');
  // Off by one in both directions, since adding 255 to a byte wraps round to subtracting 1.
  for (int wrong : {1, 255}) {
    char sum = static_cast<char>(static_cast<unsigned char>(Sum(bad)[0]) + wrong);
    port->On(CTRL_T, bad + sum + "rest");
    // Taken after the reply is queued, so the later comparison covers only what QuickData itself
    // calls.
    const std::size_t calls = port->Calls().size();
    auto e = ErrorOf([&] { controller->QuickData(); });
    EXPECT_EQ(e.Number(), errc::kChecksumFailed);
    EXPECT_EQ(e.Description(), "Checksum failed for binary communication");
    EXPECT_EQ(controller->Fx(), 11);
    EXPECT_EQ(port->Unread(), "rest");
    EXPECT_EQ(port->Calls().size(), calls);  // nothing purged
    // The leftover "rest" would otherwise stand in front of the next pass's record.
    port->PurgeBuffers(0);
  }
}

// A binary record that lacks even one byte is reported as no answer at all, and none of its bytes
// reach the stored record.
TEST_F(Records, ShortBinaryRecordIsSilence) {
  struct Case {
    std::string name;
    Format format;
    std::string bytes;
  };
  // The lengths needed are 13 for type H, 7 for two wide axes and 14 for type H with checksum, so
  // apart from the empty reply each case is exactly one byte short.
  const Case cases[] = {
      {"nothing", {1, 0}, ""},
      {"twelve of thirteen bytes", {1, 0}, std::string(12, '\0')},
      {"type R wide, six of seven", {1, 2, false, true, "FX TZ"}, std::string(6, '\0')},
      // Without its checksum byte the record's last byte must not be taken for the sum.
      {"checksum byte missing", {1, 0, true}, std::string(12, '\0') + std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    Apply(c.format);
    port->On(CTRL_T, c.bytes);
    auto e = ErrorOf([&] { controller->QuickData(); });
    EXPECT_EQ(e.Number(), errc::kNotResponding) << c.name;
    EXPECT_EQ(e.Description(), "The Controller is Off or Not Responding") << c.name;
    EXPECT_EQ(Record(), Rec{}) << c.name;
  }
}

// ---- ASCII records ----

TEST_F(Records, AsciiRecordOfEveryShapeIsParsed) {
  struct Case {
    std::string name;
    Format format;
    std::string text;    // the record as the controller sends it
    // Type H counts its carriage return, type D its carriage return and line feed, and type R no
    // line end. Six fields of 6 characters with their commas give 1 + 6 * 7 = 43, which is the
    // type R length, and type D adds 2 for 45. Wide fields have 8 characters: 1 + 6 * 9 = 55.
    std::size_t length;  // how much of it the reader takes
    Rec expected;
  };
  // Hexadecimal fields are signed 16-bit values, so FFFE is -2 and 8000 is -32768. Decimal fields
  // may exceed 16 bits, as 100000 does, and a blank field reads 0.
  const Case cases[] = {
      {"type H",
       {0, 0},
       "0,00FF,FFFE,0000,7FFF,8000,0001\r",
       32,
       {0, 255, -2, 0, 32767, -32768, 1}},
      {"type D",
       {0, 1},
       "3,  -123,      ,    45,     0,100000,    -1\r\n",
       45,
       {3, -123, 0, 45, 0, 100000, -1}},
      {"type D, disabled axes still sent",
       {0, 1, false, false, "TZ"},
       Decimal({0, 1, 2, 3, 4, 5, 6}, 6) + "\r\n",
       45,
       {0, 1, 2, 3, 4, 5, 6}},
      {"type R, six axes",
       {0, 2},
       Decimal({1, -10, 20, -30, 40, -50, 60}, 6),
       43,
       {1, -10, 20, -30, 40, -50, 60}},
      {"type R, FX and TZ",
       {0, 2, false, false, "FX TZ"},
       Decimal({0, 123456, -65432}, 6),
       15,
       {0, 123456, 0, 0, 0, 0, -65432}},
      {"type R, wide, six axes",
       {0, 2, false, true},
       Decimal({0, 12345678, -1234567, 3, 4, 5, -6}, 8),
       55,
       {0, 12345678, -1234567, 3, 4, 5, -6}},
      {"type R, wide, FY",
       {0, 2, false, true, "FY"},
       Decimal({2, -9999999}, 8),
       10,
       {2, 0, -9999999, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // Checks the table itself: a text of the wrong length would test the waiting or the refusal of
    // a record and not its parsing.
    ASSERT_EQ(c.text.size(), c.length) << c.name;
    Apply(c.format);
    port->On(CTRL_T, c.text + "\r\n>");
    double start = clock->Now();
    controller->QuickData();
    EXPECT_EQ(Record(), c.expected) << c.name;
    EXPECT_EQ(WrittenSinceMark(), CTRL_T) << c.name;
    EXPECT_EQ(clock->Now(), start) << c.name;  // a complete record is taken at once
    EXPECT_EQ(port->Unread(), "") << c.name;
    EXPECT_EQ(port->Calls().back(), "PurgeBuffers(15)") << c.name;
  }
}

TEST_F(Records, AsciiRecordIsReadOnceItHasAllArrived) {
  Apply({0, 2});
  std::string rec = Decimal({0, 1, 2, 3, 4, 5, 6}, 6);
  // Twenty of the 43 characters are there at once. The reader must keep waiting for the rest on
  // the same request, hence the single Ctrl-T expected below.
  port->On(CTRL_T, rec.substr(0, 20));
  port->Reply(rec.substr(20), 0.2);  // the rest comes 0.2 s later
  double start = clock->Now();
  controller->QuickData();
  EXPECT_NEAR(clock->Now() - start, 0.2, 0.002);
  EXPECT_EQ(Record(), (Rec{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(WrittenSinceMark(), CTRL_T);
}

// The wait for an ASCII record ends when its last character arrives, not at the next of some
// periodic looks at the input.
TEST_F(Records, AsciiRecordIsTakenTheMomentItIsWhole) {
  Apply({0, 2});
  std::string rec = Decimal({0, 1, 2, 3, 4, 5, 6}, 6);
  // The pieces hold 7, 10 and 26 characters. The middle one must not end the wait, and the
  // tolerance of 1e-9 s leaves no room for a reader that looks only at intervals.
  port->On(CTRL_T, rec.substr(0, 7));
  port->Reply(rec.substr(7, 10), 0.0123);
  port->Reply(rec.substr(17), 0.2345);
  double start = clock->Now();
  controller->QuickData();
  EXPECT_NEAR(clock->Now() - start, 0.2345, 1e-9);
  EXPECT_EQ(Record(), (Rec{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(Records, ShortAsciiRecordIsRequestedThreeTimesWithAPauseBeforeTheLast) {
  Apply({0, 2});
  const std::string rec = Decimal({0, 1, 2, 3, 4, 5, 6}, 6);
  // 33 of 43 characters: something came, but not a whole record, which is what makes QuickData ask
  // again.
  const std::string shortRec = rec.substr(0, rec.size() - 10);
  for (int i = 0; i < 3; ++i) port->On(CTRL_T, shortRec);
  // Earlier writes may already be in the list, so the three requests are found from this index on.
  const std::size_t before = port->Writes().size();
  auto e = ErrorOf([&] { controller->QuickData(); });
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  EXPECT_EQ(e.Description(), "The Controller is Off or Not Responding");
  EXPECT_EQ(WrittenSinceMark(), CTRL_T + CTRL_T + CTRL_T);
  // Stops the test here if a request is absent, because the lines below index up to before + 2.
  ASSERT_EQ(port->Writes().size(), before + 3);
  const auto& w = port->Writes();
  // Each try waits 0.35 s for the record, then the port's 0.35 s for the rest; the last try
  // comes 0.01 s later than the others.
  EXPECT_NEAR(w[before + 1].time - w[before].time, 0.70, 1e-6);
  EXPECT_NEAR(w[before + 2].time - w[before + 1].time, 0.71, 1e-6);
  EXPECT_EQ(Record(), Rec{});

  // The count starts over: the next record gets its three tries again.
  Mark();
  // Replies queued for the same request are used up in order, so the whole record comes only on
  // the third and last try.
  port->On(CTRL_T, shortRec).On(CTRL_T, shortRec).On(CTRL_T, rec);
  controller->QuickData();
  EXPECT_EQ(WrittenSinceMark(), CTRL_T + CTRL_T + CTRL_T);
  EXPECT_EQ(controller->Tz(), 6);
}

TEST_F(Records, AsciiRecordThatComesOnTheSecondTryNeedsNoPause) {
  Apply({0, 2});
  const std::string rec = Decimal({4, 1, 2, 3, 4, 5, 6}, 6);
  port->On(CTRL_T, rec.substr(0, 5)).On(CTRL_T, rec);
  controller->QuickData();
  const auto& w = port->Writes();
  // Just the two waits of 0.35 s lie between the requests; the extra 0.01 s belongs to the third
  // try alone.
  EXPECT_NEAR(w.back().time - w[w.size() - 2].time, 0.70, 1e-6);
  EXPECT_EQ(WrittenSinceMark(), CTRL_T + CTRL_T);
  EXPECT_EQ(controller->QueryErrorCode(), 4);
}

// Silence is handled unlike a short record: one request, one wait of 0.35 s, then the error, with
// no second try.
TEST_F(Records, SilentControllerFailsAfterTheRecordWaitAndLeavesNoTriesUsed) {
  Apply({0, 2});
  port->On(CTRL_T, "");  // the request meets silence
  double start = clock->Now();
  auto e = ErrorOf([&] { controller->QuickData(); });
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  EXPECT_EQ(e.Description(), "The Controller is Off or Not Responding");
  EXPECT_NEAR(clock->Now() - start, 0.35, 1e-6);
  EXPECT_EQ(WrittenSinceMark(), CTRL_T);

  // A silence must not use up the tries of the next record.
  const std::string rec = Decimal({0, 1, 2, 3, 4, 5, 6}, 6);
  // The whole record needs all three tries. Had the silence above been counted as one, QuickData
  // would give up before reaching it.
  port->On(CTRL_T, "0,1").On(CTRL_T, "0,1").On(CTRL_T, rec);
  controller->QuickData();
  EXPECT_EQ(controller->Fy(), 2);
}

TEST_F(Records, PendingReportFailsTheReadBeforeTheRequest) {
  Apply({0, 2});
  // The report is already waiting when QuickData is called. It must surface as the error, with its
  // number taken from the code and its text without the NAK and prompt, before any request goes
  // out.
  port->Reply(NAK + "E104 low" + CR + ">");
  auto e = ErrorOf([&] { controller->QuickData(); });
  EXPECT_EQ(e.Number(), errc::FromController(104));
  EXPECT_EQ(e.Description(), "E104 low");
  EXPECT_EQ(WrittenSinceMark(), "");
}

TEST_F(Records, QuickDataNeedsAnOpenPort) {
  controller->ClosePort();
  auto e = ErrorOf([&] { controller->QuickData(); });
  EXPECT_EQ(e.Number(), errc::kNoPortOpen);
  auto e2 = ErrorOf([&] { controller->Fx(true); });
  EXPECT_EQ(e2.Number(), errc::kNoPortOpen);
  // No record has been read in this test, so the stored value is still 0.
  EXPECT_EQ(controller->Fx(), 0);  // the stored record needs no port
}

// ---- accessors ----

TEST_F(Records, AccessorsReturnTheirSlotOfTheLastRecord) {
  Apply({0, 2});
  // Seven different values with changing signs, so that an accessor reading a neighbouring slot or
  // dropping the sign is caught.
  port->On(CTRL_T, Decimal({7, -1, 2, -3, 4, -5, 6}, 6));
  controller->QuickData();
  // Leaves QuickData's own request out of the traffic check at the end.
  Mark();
  using Accessor = std::int32_t (*)(Controller&);
  struct Case {
    const char* name;
    // A lambda without captures converts to this plain function pointer, which lets accessors of
    // different return types share one table. The braces in std::int32_t{...} refuse a narrowing
    // conversion at compile time.
    Accessor read;
    std::int32_t value;
  };
  const Case cases[] = {
      {"Fx", [](Controller& c) { return c.Fx(); }, -1},
      {"Fy", [](Controller& c) { return c.Fy(); }, 2},
      {"Fz", [](Controller& c) { return c.Fz(); }, -3},
      {"Tx", [](Controller& c) { return c.Tx(); }, 4},
      {"Ty", [](Controller& c) { return c.Ty(); }, -5},
      {"Tz", [](Controller& c) { return c.Tz(); }, 6},
      {"G0", [](Controller& c) { return std::int32_t{c.G0()}; }, -1},
      {"G1", [](Controller& c) { return std::int32_t{c.G1()}; }, 2},
      {"G2", [](Controller& c) { return std::int32_t{c.G2()}; }, -3},
      {"G3", [](Controller& c) { return std::int32_t{c.G3()}; }, 4},
      {"G4", [](Controller& c) { return std::int32_t{c.G4()}; }, -5},
      {"G5", [](Controller& c) { return std::int32_t{c.G5()}; }, 6},
      {"QueryErrorCode", [](Controller& c) { return std::int32_t{c.QueryErrorCode()}; }, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(*controller), c.value) << c.name;
  EXPECT_EQ(WrittenSinceMark(), "");  // no traffic without readFromController
}

TEST_F(Records, AccessorsTakeAFreshRecordWhenAsked) {
  Apply({0, 2});
  // The two records differ, so a value of 2 from the second read proves that a new record was
  // fetched. The third read does not ask for one and must return the same 2 without a third
  // request.
  port->On(CTRL_T, Decimal({0, 1, 1, 1, 1, 1, 1}, 6)).On(CTRL_T, Decimal({0, 2, 2, 2, 2, 2, 2}, 6));
  EXPECT_EQ(controller->Tz(true), 1);
  EXPECT_EQ(controller->G2(true), 2);
  EXPECT_EQ(controller->SensorDataRecord(1), 2);
  EXPECT_EQ(WrittenSinceMark(), CTRL_T + CTRL_T);
}

TEST_F(Records, ValuesOutsideTheAccessorsRangeFail) {
  Apply({0, 2});
  // The record itself is accepted, since the fields are read as 32-bit values. The range is
  // checked only when an accessor with a 16-bit result is called: -32768 and 32767 just fit, while
  // -32769 and 40000 overflow.
  port->On(CTRL_T, Decimal({40000, 40000, -32768, 32767, -32769, 0, 0}, 6));
  controller->QuickData();
  EXPECT_EQ(controller->Fx(), 40000);
  EXPECT_EQ(ErrorOf([&] { controller->G0(); }).Number(), automation::runtime::kOverflow);
  EXPECT_EQ(controller->G1(), -32768);
  EXPECT_EQ(controller->G2(), 32767);
  EXPECT_EQ(ErrorOf([&] { controller->G3(); }).Number(), automation::runtime::kOverflow);
  EXPECT_EQ(ErrorOf([&] { controller->QueryErrorCode(); }).Number(),
            automation::runtime::kOverflow);
  // Valid indexes run from 0, the leading value, to 6, the last axis, so -1 and 7 are the nearest
  // ones outside.
  for (std::int16_t index : {-1, 7, 100}) {
    auto e = ErrorOf([&] { controller->SensorDataRecord(index); });
    EXPECT_EQ(e.Number(), automation::runtime::kSubscriptOutOfRange) << index;
    EXPECT_EQ(e.Description(), "Subscript out of range");
  }
}

}  // namespace
}  // namespace brellix::testing
