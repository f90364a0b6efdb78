// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Data records: single records on Ctrl-T, streams, in every data mode, type and checksum.

#include <string>

#include "SimFixture.h"

namespace brellix::sim::testing {
namespace {

using namespace std::string_literals;

// Sends Ctrl-T or QS to a simulated controller and compares the bytes that come back with records
// written out by hand. Unless a test sets another load, they derive from the default one of 60,
// -90, 400, 125, -50 and 20 counts. Settings such as CDB and CV last until Make builds a new
// controller, so table cases call Make before their setup lines. The stream tests count records by
// the simulated time that passes.
class RecordsTest : public SimFixture {};

TEST_F(RecordsTest, DefaultLoadGivesCountsPerUnit) {
  // 1.5, -2.25, 10 N and 0.125, -0.05, 0.02 N-m at 40 counts per N and 1000 per N-m.
  EXPECT_EQ(model->CountsAt(0), (std::array<std::int32_t, 6>{60, -90, 400, 125, -50, 20}));
  model->SetLoad({0, 0, -2, 0, 0, 0.5});
  EXPECT_EQ(model->CountsAt(0), (std::array<std::int32_t, 6>{0, 0, -80, 0, 0, 500}));
}

struct RecordCase {
  const char* setup;    // command lines sent first
  const char* options;  // options of the controller
  std::string record;   // what Ctrl-T brings
};

TEST_F(RecordsTest, SingleRecordsInEveryFormat) {
  // Bit n of the CV mask picks axis n: 21 hex is bits 0 and 5, so FX and TZ. ASCII CDD sends all
  // six whatever the mask. With loaded, counts are sixteen times larger and binary values take
  // three bytes, 960 being 00 03 C0; firmware 5.20 keeps the small form. The checksum is the low
  // byte of the sum: the six-axis record adds up to 4D0 hex and ends in D0.
  const RecordCase cases[] = {
      {"", "", "0,    60,   -90,   400,   125,   -50,    20\r\n>"},
      {"", "lf=0", "0,    60,   -90,   400,   125,   -50,    20\r>"},
      {"CDD\r", "", "0,    60,   -90,   400,   125,   -50,    20\r\n>"},
      {"CDH\r", "", "0,003C,FFA6,0190,007D,FFCE,0014\r\n>"},
      {"CV7\r", "", "0,    60,   -90,   400\r\n>"},
      {"CV21\r", "", "0,    60,    20\r\n>"},
      {"CVC0\r", "", "0\r\n>"},  // the resultants FR and TR never travel in records
      {"CVFF\r", "", "0,    60,   -90,   400,   125,   -50,    20\r\n>"},
      {"CDD\rCV1\r", "", "0,    60,   -90,   400,   125,   -50,    20\r\n>"},
      {"", "loaded", "0,     960,   -1440,    6400,    2000,    -800,     320\r\n>"},
      {"CDD\r", "loaded", "0,   960, -1440,  6400,  2000,  -800,   320\r\n>"},
      {"", "loaded,firmware=5.20", "0,    60,   -90,   400,   125,   -50,    20\r\n>"},
      {"CDB\rCDD\r", "", "\0\x00\x3c\xff\xa6\x01\x90\x00\x7d\xff\xce\x00\x14"s},
      {"CDB\rCDH\r", "", "\0\x00\x3c\xff\xa6\x01\x90\x00\x7d\xff\xce\x00\x14"s},
      {"CDB\r", "", "\0\x00\x3c\xff\xa6\x01\x90\x00\x7d\xff\xce\x00\x14"s},
      {"CDB\rCV9\r", "", "\0\x00\x3c\x00\x7d"s},
      {"CDB\rCV9\r", "loaded", "\0\x00\x03\xc0\x00\x07\xd0"s},
      {"CDB\rCDE\rCV1\r", "", "\0\x00\x3c\x3c"s},
      {"CDB\rCDE\r", "", "\0\x00\x3c\xff\xa6\x01\x90\x00\x7d\xff\xce\x00\x14\xd0"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " / " + c.options);
    Make(c.options);
    Exchange(c.setup);
    EXPECT_EQ(Exchange("\x14"), c.record);
  }
}

TEST_F(RecordsTest, ValuesThatDoNotFitAreClippedAndFlagged) {
  model->SetLoad({0, 0, 1000, 0, 0, 0});  // 40000 counts
  std::string record = Exchange("\x14");
  EXPECT_EQ(record.substr(0, 2), "1,");
  // A field is a comma and six characters, so the third starts at 1 + 2 x 7 = 15.
  EXPECT_EQ(record.substr(15, 7), ", 32767");
  // Wide fields hold sixteen times as much and more.
  Make("loaded");
  model->SetLoad({0, 0, 1000, 0, 0, 0});
  record = Exchange("\x14");
  EXPECT_EQ(record.substr(0, 2), "0,");
  // Wide fields take nine characters with their comma, so the third starts at 19; 40000 x 16 =
  // 640000 fits.
  EXPECT_EQ(record.substr(19, 5), ",  64");
}

TEST_F(RecordsTest, StreamRunsAtTheSampleRateUntilQr) {
  Exchange("CV1\r");
  model->Receive("QS\r", now);
  EXPECT_EQ(Collect(0.0005), "QS\r\n");
  EXPECT_EQ(Collect(0.001), "\x06\r\n");
  EXPECT_EQ(Collect(0.009), "");
  EXPECT_EQ(Collect(0.001), "0,    60\r\n");  // 10 ms after the reply at 100 samples a second
  std::string second = Collect(1.0);
  // Ten bytes a record: status, comma, six characters, CR and LF.
  EXPECT_EQ(second.size(), 100 * 10u);
  EXPECT_EQ(Exchange("QR\r"), "QR\r\n" + Value("0,    60"));
  EXPECT_FALSE(model->State().streaming);
  EXPECT_EQ(Collect(1.0), "");
}

TEST_F(RecordsTest, CtrlTEndsAStreamWithAPrompt) {
  Exchange("QS\r");
  Collect(0.05);
  // During a stream Ctrl-T only stops it, so no record comes with the prompt.
  EXPECT_EQ(Exchange("\x14", 0.0015), ">");
  EXPECT_EQ(Collect(1.0), "");
}

TEST_F(RecordsTest, BinaryStreamRecordsFollowTheAcknowledgementDirectly) {
  Exchange("CDB\rCDE\rCV1\r");
  model->Receive("QS\r", now);
  std::string out = Collect(0.0315);
  // Some 1.5 ms for echo and acknowledgement leave time for three records, 10 ms apart.
  EXPECT_EQ(out, "QS\r\x06\r" + "\0\x00\x3c\x3c"s + "\0\x00\x3c\x3c"s + "\0\x00\x3c\x3c"s);
}

TEST_F(RecordsTest, WrongChecksumFault) {
  Make("bad-checksum=2");
  Exchange("CDB\rCDE\rCV1\r");
  EXPECT_EQ(Exchange("\x14"), "\0\x00\x3c\x3c"s);
  // The sum 3C is sent as 3D. Records are counted across requests, so only the second is wrong.
  EXPECT_EQ(Exchange("\x14"), "\0\x00\x3c\x3d"s);
  EXPECT_EQ(Exchange("\x14"), "\0\x00\x3c\x3c"s);
}

TEST_F(RecordsTest, SeededVariationAndNoiseRepeat) {
  auto run = [&](const char* options) {
    // A new controller for each run starts the variation again from its seed.
    Make(options);
    std::string all = Exchange("QS\r", 0.5);
    all += Exchange("\x14");
    return all;
  };
  std::string first = run("vary=3,noise=4,seed=11");
  std::string again = run("vary=3,noise=4,seed=11");
  std::string other = run("vary=3,noise=4,seed=12");
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  EXPECT_NE(first.find("QS\r\n\x06\r\n0,"), std::string::npos);
}

}  // namespace
}  // namespace brellix::sim::testing
