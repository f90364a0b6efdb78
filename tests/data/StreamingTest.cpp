// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <cstdio>

#include "DataFixture.h"

namespace brellix::testing {
namespace {

using Rec = std::array<std::int32_t, 7>;

// The controller's answer to "QS" before the stream: its echo, ACK and CR.
const std::string kQsAnswer = "QS" + CR + ACK + CR;

class Streaming : public DataFixture {
 protected:
  // Sets the format, caches the line-feed setting and starts the stream.
  void Start(const Format& f, bool lineFeeds, const std::string& stream = "") {
    // Whatever an earlier case left running or unread is gone.
    ControllerInternals::SetStreaming(*controller, false);
    port->PurgeBuffers(0);
    Apply(f);
    CacheLineFeeds(lineFeeds);
    port->On("QS\r", kQsAnswer + stream);
    controller->StartStreaming();
    Mark();
  }

  // A decimal line: status and fields of `width` characters, then the terminator.
  static std::string Line(const std::vector<int>& values, int width, const std::string& end) {
    return Decimal(values, width) + end;
  }
};

TEST_F(Streaming, ReadingWithoutAStreamFails) {
  auto e = ErrorOf([&] { controller->ReadStreaming(); });
  EXPECT_EQ(e.Number(), errc::kStreamingNotStarted);
  EXPECT_EQ(e.Description(), "Streaming not started yet");
  EXPECT_EQ(port->Written(), "");
}

TEST_F(Streaming, StartAsksForLineFeedsOnlyWhenNotCached) {
  Apply({0, 2});
  port->On("CL\r", "CL" + CR + ACK + "Line feeds disabled" + CR + ACK + CR + ">");
  port->On("QS\r", kQsAnswer);
  controller->StartStreaming();
  EXPECT_EQ(WrittenSinceMark(), "CL\rQS\r");
  EXPECT_TRUE(ControllerInternals::Streaming(*controller));
  EXPECT_EQ(port->Unread(), "");

  // Once cached, starting again sends nothing but "QS".
  Mark();
  port->On("QS\r", kQsAnswer);
  controller->StartStreaming();
  EXPECT_EQ(WrittenSinceMark(), "QS\r");
}

TEST_F(Streaming, WhatWaitsBeforeTheStartIsNotTakenForTheAnswer) {
  // The rest of a stream the controller kept sending is dropped before "QS" goes out, so the
  // answer and the records are read as what they are.
  Apply({0, 2});
  CacheLineFeeds(true);
  port->Reply("0,    61,   -91,   401,   126,   -51,    21\r\n0,    61");
  port->On("QS\r", kQsAnswer + Line({0, 60, -90, 400, 125, -50, 20}, 6, CR + LF));
  controller->StartStreaming();
  controller->ReadStreaming();
  EXPECT_EQ(controller->Fx(), 60);

  // A report that waits is the controller's to tell, before anything is sent.
  ControllerInternals::SetStreaming(*controller, false);
  port->PurgeBuffers(0);
  Mark();
  port->Reply(NAK + "E112 Monitor condition 2" + CR + LF + ">");
  auto e = ErrorOf([&] { controller->StartStreaming(); });
  EXPECT_EQ(e.Number(), errc::FromController(112));
  EXPECT_EQ(WrittenSinceMark(), "");
  EXPECT_FALSE(ControllerInternals::Streaming(*controller));
}

TEST_F(Streaming, StartWithoutTheAnswerIsSilenceButLeavesTheStreamOn) {
  Apply({0, 2});
  CacheLineFeeds(true);
  port->On("QS\r", "QS" + CR);
  auto e = ErrorOf([&] { controller->StartStreaming(); });
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  EXPECT_EQ(e.Description(), "The Controller is Off or Not Responding");
  EXPECT_TRUE(ControllerInternals::Streaming(*controller));
}

TEST_F(Streaming, AsciiLinesOfEveryShapeAreParsed) {
  struct Case {
    std::string name;
    Format format;
    bool lineFeeds;
    std::string line;
    std::size_t length;
    Rec expected;
  };
  const Case cases[] = {
      {"type R, six axes, CR",
       {0, 2},
       false,
       Line({0, 1, -2, 3, -4, 5, -6}, 6, "\r"),
       44,
       {0, 1, -2, 3, -4, 5, -6}},
      {"type R, six axes, CR LF",
       {0, 2},
       true,
       Line({0, 1, -2, 3, -4, 5, -6}, 6, "\r\n"),
       45,
       {0, 1, -2, 3, -4, 5, -6}},
      {"type R, wide, FX TZ, CR LF",
       {0, 2, false, true, "FX TZ"},
       true,
       Line({3, 12345678, -1234567}, 8, "\r\n"),
       21,
       {3, 12345678, 0, 0, 0, 0, -1234567}},
      {"type R, FZ, CR",
       {0, 2, false, false, "FZ"},
       false,
       Line({0, -777}, 6, "\r"),
       9,
       {0, 0, 0, -777, 0, 0, 0}},
      // Type H: the status is hexadecimal too.
      {"type H, CR",
       {0, 0},
       false,
       "A,00FF,FFFE,0000,7FFF,8000,0001" + CR,
       32,
       {10, 255, -2, 0, 32767, -32768, 1}},
      {"type H, CR LF",
       {0, 0},
       true,
       "0,0001,0002,0003,0004,0005,FFFF" + CR + LF,
       33,
       {0, 1, 2, 3, 4, 5, -1}},
      {"type D, six axes, CR",
       {0, 1},
       false,
       Line({0, 10, 20, 30, 40, 50, 60}, 6, "\r"),
       44,
       {0, 10, 20, 30, 40, 50, 60}},
      // Type D sends all six axes in narrow fields, whatever is enabled and whatever the
      // generation.
      {"type D, FX only, wide, CR LF",
       {0, 1, false, true, "FX"},
       true,
       Line({0, 10, 20, 30, 40, 50, 60}, 6, "\r\n"),
       45,
       {0, 10, 20, 30, 40, 50, 60}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.line.size(), c.length) << c.name;
    Start(c.format, c.lineFeeds, c.line + c.line);
    const std::size_t calls = port->Calls().size();
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(controller->ReadStreaming(), c.line) << c.name;
      EXPECT_EQ(Record(), c.expected) << c.name;
    }
    EXPECT_EQ(WrittenSinceMark(), "") << c.name;
    EXPECT_EQ(port->Calls().size(), calls) << c.name;  // nothing purged between records
    ControllerInternals::SetStreaming(*controller, false);
  }
}

TEST_F(Streaming, AsciiLinesOfTheWrongLengthAreDropped) {
  const std::string good = Line({0, 1, 2, 3, 4, 5, 6}, 6, "\r");
  ASSERT_EQ(good.size(), 44u);
  // The stream begins inside a record: a 30-character piece comes first.
  Start({0, 2}, false, good.substr(14) + good);
  EXPECT_EQ(controller->ReadStreaming(), good);
  EXPECT_EQ(controller->Tz(), 6);
  EXPECT_EQ(port->Unread(), "");
}

TEST_F(Streaming, AsciiErrorReportEndsTheStream) {
  struct Case {
    std::string name;
    std::string stream;
    int code;
    std::string description;
  };
  const std::string good = Line({0, 1, 2, 3, 4, 5, 6}, 6, "\r");
  const Case cases[] = {
      {"prompt before the line end", NAK + "E107 text>" + CR, 107, NAK + "E107 text>"},
      {"prompt on the next line", NAK + "E112 over" + CR + ">", 112, NAK + "E112 over" + CR + ">"},
      // Any code is reported, not only the monitor conditions.
      {"code outside the monitor range", NAK + "E199 x>" + CR, 199, NAK + "E199 x>"},
      // A report behind a cut-off record is still a report.
      {"after a partial line", good.substr(20) + NAK + "E107 text>" + CR, 107, NAK + "E107 text>"},
      // The controller waits at its prompt: no line end has to follow.
      {"nothing after the prompt", NAK + "E101 limit>", 101, NAK + "E101 limit>"},
  };
  for (const auto& c : cases) {
    Start({0, 2}, false, c.stream);
    auto e = ErrorOf([&] { controller->ReadStreaming(); });
    EXPECT_EQ(e.Number(), errc::FromController(c.code)) << c.name;
    EXPECT_EQ(e.Description(), c.description) << c.name;
    EXPECT_FALSE(ControllerInternals::Streaming(*controller)) << c.name;
    EXPECT_EQ(ErrorOf([&] { controller->ReadStreaming(); }).Number(), errc::kStreamingNotStarted);
    port->PurgeBuffers(0);
  }
}

TEST_F(Streaming, AsciiSilenceAndEndlessGarbageEndTheRead) {
  const std::string good = Line({0, 1, 2, 3, 4, 5, 6}, 6, "\r");
  struct Case {
    std::string name;
    std::string stream;
    std::uint32_t number;
  };
  const Case cases[] = {
      {"nothing", "", errc::kNotResponding},
      {"half a line", good.substr(0, 20), errc::kNotResponding},
      // Lines of another format: the read gives up instead of reading for ever, and says that
      // the lines are of another format than the one assumed.
      {"only wrong lengths",
       [] {
         std::string s;
         for (int i = 0; i < 1000; ++i) s += "0,1,2" + CR;
         return s;
       }(),
       errc::kRecordShape},
      {"no line end at all", std::string(10000, '7'), errc::kRecordShape},
      // Line ends alone are no records of any format, but no lines of one either.
      {"only line ends", std::string(10000, '\r'), errc::kNotResponding},
  };
  for (const auto& c : cases) {
    Start({0, 2}, false, c.stream);
    double start = clock->Now();
    auto e = ErrorOf([&] { controller->ReadStreaming(); });
    EXPECT_EQ(e.Number(), c.number) << c.name;
    if (c.number == errc::kNotResponding) {
      EXPECT_EQ(e.Description(), "The Controller is Off or Not Responding") << c.name;
    }
    EXPECT_LE(clock->Now() - start, 0.35 + 1e-9) << c.name;
    EXPECT_TRUE(ControllerInternals::Streaming(*controller)) << c.name;
    port->PurgeBuffers(0);
  }
}

// ---- binary streams ----

std::string WithSum(const std::string& r) {
  return r + Sum(r);
}

TEST_F(Streaming, BinaryRecordsOfEveryShapeAreParsed) {
  struct Case {
    std::string name;
    Format format;
    std::string rec;
    Rec expected;
  };
  const Case cases[] = {
      {"type H",
       {1, 0},
       "\x01" + Field(1, 2) + Field(-1, 2) + Field(2, 2) + Field(-2, 2) + Field(3, 2) +
           Field(-3, 2),
       {1, 1, -1, 2, -2, 3, -3}},
      {"type D with checksum",
       {1, 1, true},
       WithSum(std::string(1, '\0') + Field(100, 2) + Field(200, 2) + Field(300, 2) +
               Field(-100, 2) + Field(-200, 2) + Field(-300, 2)),
       {0, 100, 200, 300, -100, -200, -300}},
      {"type R, six narrow",
       {1, 2},
       std::string(1, '\0') + Field(6, 2) + Field(5, 2) + Field(4, 2) + Field(3, 2) + Field(2, 2) +
           Field(1, 2),
       {0, 6, 5, 4, 3, 2, 1}},
      {"type R, wide, FY TY, checksum",
       {1, 2, true, true, "FY TY"},
       WithSum("\x02" + Field(-100000, 3) + Field(100000, 3)),
       {2, 0, -100000, 0, 0, 100000, 0}},
      {"type R, narrow, TZ",
       {1, 2, false, false, "TZ"},
       std::string(1, '\0') + Field(-9, 2),
       {0, 0, 0, 0, 0, 0, -9}},
  };
  for (const auto& c : cases) {
    Start(c.format, true, c.rec + c.rec + c.rec);
    const std::size_t calls = port->Calls().size();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(controller->ReadStreaming(), c.rec) << c.name;
      EXPECT_EQ(Record(), c.expected) << c.name;
    }
    EXPECT_EQ(port->Unread(), "") << c.name;
    EXPECT_EQ(port->Calls().size(), calls) << c.name;
    EXPECT_EQ(WrittenSinceMark(), "") << c.name;
    ControllerInternals::SetStreaming(*controller, false);
  }
}

TEST_F(Streaming, ShortBinaryRecordIsSilence) {
  Start({1, 0}, true, std::string(10, '\0'));
  auto e = ErrorOf([&] { controller->ReadStreaming(); });
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  EXPECT_EQ(e.Description(), "The Controller is Off or Not Responding");
}

TEST_F(Streaming, BinaryErrorReportEndsTheStream) {
  struct Case {
    std::string name;
    Format format;
    std::string stream;
    int code;
    std::string description;
  };
  const Case cases[] = {
      {"in a 13-byte record",
       {1, 0},
       NAK + "E" + Field(107, 2) + " over the limit>" + CR,
       107,
       "E107 over the limit>"},
      {"prompt later than the record",
       {1, 0},
       NAK + "E" + Field(150, 2) + " a long text" + CR + LF + ">",
       150,
       "E150 a long text" + CR + LF + ">"},
      // Records shorter than a report's head are completed byte by byte.
      {"in a 3-byte record",
       {1, 2, false, false, "FX"},
       NAK + "E" + Field(100, 2) + ">",
       100,
       "E100>"},
      // The code's first byte, garbled into the prompt's, is not the end of the report.
      {"a code byte that reads as the prompt",
       {1, 0},
       NAK + "E>" + Field(107, 1) + " garbled>" + CR,
       107,
       "E107 garbled>"},
      {"the same in a 3-byte record",
       {1, 2, false, false, "FX"},
       NAK + "E>" + Field(107, 1) + ">",
       107,
       "E107>"},
  };
  for (const auto& c : cases) {
    Start(c.format, true, c.stream);
    auto e = ErrorOf([&] { controller->ReadStreaming(); });
    EXPECT_EQ(e.Number(), errc::FromController(c.code)) << c.name;
    EXPECT_EQ(e.Description(), c.description) << c.name;
    EXPECT_FALSE(ControllerInternals::Streaming(*controller)) << c.name;
    port->PurgeBuffers(0);
  }
}

TEST_F(Streaming, RecordThatOnlyLooksLikeAReportIsData) {
  // Status 21 and an FX beginning with "E" in a 3-byte record: the byte read to see the code
  // is the start of the next record and must not be lost.
  const std::string first = NAK + "E" + std::string(1, '\x01');
  const std::string second = std::string(1, '\0') + Field(5, 2);
  Start({1, 2, false, false, "FX"}, true, first + second + second);
  EXPECT_EQ(controller->ReadStreaming(), first);
  EXPECT_EQ(Record(), (Rec{21, 0x4501, 0, 0, 0, 0, 0}));
  EXPECT_EQ(controller->ReadStreaming(), second);
  EXPECT_EQ(controller->Fx(), 5);
  EXPECT_EQ(controller->ReadStreaming(), second);
  EXPECT_TRUE(ControllerInternals::Streaming(*controller));

  // A 13-byte record holds the whole head: a code outside 100..150 is an ordinary record.
  const std::string rec = NAK + "E" + Field(99, 2) + std::string(9, '\0');
  Start({1, 0}, true, rec);
  EXPECT_EQ(controller->ReadStreaming(), rec);
  EXPECT_EQ(Record(), (Rec{21, 0x4500, 0x6300, 0, 0, 0, 0}));
}

// Records of type H with checksum whose every misaligned window fails to add up.
std::vector<std::string> NumberedRecords(int count) {
  std::vector<std::string> recs;
  for (int i = 0; i < count; ++i) {
    std::string r(1, '\0');
    for (int a = 0; a < 6; ++a) r += Field(1000 * (i + 1) + a * 37, 2);
    recs.push_back(WithSum(r));
  }
  return recs;
}

TEST_F(Streaming, MisalignedBinaryStreamIsResynchronised) {
  auto recs = NumberedRecords(8);
  std::string stream = recs[0].substr(1);  // the stream starts one byte into a record
  for (std::size_t i = 1; i < recs.size(); ++i) stream += recs[i];
  Start({1, 0, true}, true, stream);
  // Three complete records after the misalignment prove the step; the fourth is returned.
  EXPECT_EQ(controller->ReadStreaming(), recs[4]);
  EXPECT_EQ(controller->Fx(), 5000);
  EXPECT_EQ(controller->ReadStreaming(), recs[5]);
  EXPECT_EQ(controller->ReadStreaming(), recs[6]);
}

TEST_F(Streaming, RecordAfterResynchronisingMustAddUpToo) {
  auto recs = NumberedRecords(12);
  std::string corrupted = recs[4];
  corrupted[3] = static_cast<char>(corrupted[3] ^ 0x40);
  std::string stream = recs[0].substr(5);
  for (std::size_t i = 1; i < recs.size(); ++i) stream += i == 4 ? corrupted : recs[i];
  Start({1, 0, true}, true, stream);
  // The damaged record is not handed out: the reader steps on to the next proven record.
  EXPECT_EQ(controller->ReadStreaming(), recs[8]);
  EXPECT_EQ(controller->Fx(), 9000);
}

TEST_F(Streaming, ResynchronisingEndsOnSilenceOrWhenNothingAddsUp) {
  auto recs = NumberedRecords(2);
  {
    Start({1, 0, true}, true, recs[0].substr(1) + recs[1].substr(0, 5));
    auto e = ErrorOf([&] { controller->ReadStreaming(); });
    EXPECT_EQ(e.Number(), errc::kNotResponding);
    EXPECT_EQ(e.Description(), "The controller is off or not responding.");
  }
  {
    port->PurgeBuffers(0);
    // Every 14-byte window of this sums to 1 where 0 is expected: records of another length.
    std::string garbage;
    for (int i = 0; i < 20000; ++i) garbage += std::string(1, '\x01');
    Start({1, 0, true}, true, garbage);
    auto e = ErrorOf([&] { controller->ReadStreaming(); });
    EXPECT_EQ(e.Number(), errc::kRecordShape);
    EXPECT_GT(port->Unread().size(), 10000u);  // it gave up long before the end
  }
}

// ---- stopping ----

TEST_F(Streaming, StopDropsTheStreamUpToTheEchoAndThePrompt) {
  const std::string good = Line({0, 1, 2, 3, 4, 5, 6}, 6, "\r");
  Start({0, 2}, false, good + good);
  port->On("QR\r", good + "QR" + CR + ACK + CR + good + ">" + "after");
  controller->StopStreaming();
  EXPECT_EQ(WrittenSinceMark(), "QR\r");
  EXPECT_FALSE(ControllerInternals::Streaming(*controller));
  EXPECT_EQ(port->Unread(), "after");
}

TEST_F(Streaming, StopWithoutEchoOrPromptIsSilence) {
  const std::string good = Line({0, 1, 2, 3, 4, 5, 6}, 6, "\r");
  for (const std::string& answer : {good, good + "QR" + CR + ACK + CR}) {
    Start({0, 2}, false);
    port->On("QR\r", answer);
    auto e = ErrorOf([&] { controller->StopStreaming(); });
    EXPECT_EQ(e.Number(), errc::kNotResponding);
    EXPECT_EQ(e.Description(), "The Controller is Off or Not Responding");
    EXPECT_FALSE(ControllerInternals::Streaming(*controller));
  }
}

// A binary record may hold any byte: the prompt's (0x3E, an FX of 62 counts), the letters of
// "QR", all of "QR>". The stop takes the stream a whole record at a time until the echo, so the
// next command reads its own reply.
TEST_F(Streaming, ABinaryStopTakesWholeRecordsUntilTheEcho) {
  auto rec = [](const std::string& fields) { return std::string(1, '\0') + fields; };
  struct Case {
    std::string name;
    std::string record;  // 13 bytes of data type H
  };
  const Case cases[] = {
      {"FX of 62 counts", rec(Field(62, 2) + std::string(10, '\0'))},
      {"the bytes of QR> in a record", rec(std::string("\0QR>\0\0", 6) + std::string(6, '\0'))},
      {"an echo and a prompt in a record", rec("QR\r" + ACK + ">" + std::string(7, '\0'))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.record.size(), 13u);
    Start({1, 0}, true, c.record);
    controller->ReadStreaming();
    // The records on their way when "QR" arrives, its echo, and the record it produces, the end
    // of its reply a little later, as on a line that carries the reply a byte at a time; the
    // reply to the next command after that.
    const std::size_t qr = port->Writes().size() + 1;
    port->AfterWrite(qr, c.record + c.record + "QR\r" + ACK + c.record);
    port->AfterWrite(qr, " \r\n" + ACK + "\r\n>", 0.005);
    port->On("SF\r", "SF\r" + ACK + "SF 100\r\n" + ACK + "\r\n>", 0.01);
    EXPECT_EQ(controller->SendCommand("SF"), "SF\r" + ACK + "SF 100\r\n" + ACK + "\r\n>");
    EXPECT_EQ(port->Unread(), "");
    EXPECT_FALSE(ControllerInternals::Streaming(*controller));
  }
}

TEST_F(Streaming, ABinaryStopFindsTheReplysEndWhenTheRecordsLostTheirStep) {
  // A byte of the stream was lost: the records are one byte out of step, so no echo begins
  // where a record would. Once the line falls quiet the end of what came is the reply of "QR".
  const std::string r(13, '\x01');
  Start({1, 0}, true, r);
  controller->ReadStreaming();
  const std::size_t qr = port->Writes().size() + 1;
  port->AfterWrite(qr, r.substr(1) + r + "QR\r" + ACK + r + " \r\n" + ACK + "\r\n>");
  controller->StopStreaming();
  EXPECT_EQ(port->Unread(), "");
  // What the controller sends next is the answer to the next command.
  port->On("SF\r", "SF\r" + ACK + "SF 100\r\n" + ACK + "\r\n>");
  EXPECT_EQ(controller->SendCommand("SF"), "SF\r" + ACK + "SF 100\r\n" + ACK + "\r\n>");
}

// A stream read more slowly than it came: the system's buffers (on TCP, those of both ends)
// hold megabytes of records ahead of the echo, and no count of waiting input showed them
// before "QR" went out. The one "QR" reads through them to its echo.
TEST_F(Streaming, AStopReadsThroughMegabytesOfRecordsAheadOfItsEcho) {
  const std::string good = Line({0, 1, 2, 3, 4, 5, 6}, 6, "\r\n");
  std::string backlog;
  while (backlog.size() < 4 * 1024 * 1024) backlog += good;
  Start({0, 2}, true);
  const std::size_t qr = port->Writes().size() + 1;
  port->AfterWrite(qr, backlog + "QR\r\n" + ACK + good + ACK + "\r\n>");
  port->On("SF\r", "SF\r" + ACK + "SF 100\r\n" + ACK + "\r\n>");
  controller->StopStreaming();
  EXPECT_EQ(WrittenSinceMark(), "QR\r");
  EXPECT_FALSE(ControllerInternals::Streaming(*controller));
  EXPECT_EQ(controller->SendCommand("SF"), "SF\r" + ACK + "SF 100\r\n" + ACK + "\r\n>");
}

// "QR" lost on the line: the controller keeps streaming and never echoes it.
TEST_F(Streaming, ALostQrIsSentAgainAndTheStopEndsInTime) {
  const std::string good = Line({0, 1, 2, 3, 4, 5, 6}, 6, "\r\n");
  struct Case {
    std::string name;
    int echoedAt;  // which "QR" the controller echoes; 0: none
  };
  const Case cases[] = {{"the first lost, the second echoed", 2}, {"every one lost", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start({0, 2}, true);
    // Records every 10 ms for 20 s, whatever comes.
    const std::size_t qs = port->Writes().size();
    for (int i = 0; i < 2000; ++i) port->AfterWrite(qs, good, 0.01 * i);
    if (c.echoedAt > 0) {
      port->AfterWrite(qs + static_cast<std::size_t>(c.echoedAt),
                       "QR\r\n" + ACK + good + ACK + "\r\n>", 0.001);
    }
    const double start = clock->Now();
    if (c.echoedAt > 0) {
      controller->StopStreaming();
      EXPECT_EQ(WrittenSinceMark(), "QR\rQR\r");
      EXPECT_LT(clock->Now() - start, 2.0);
    } else {
      auto e = ErrorOf([&] { controller->StopStreaming(); });
      EXPECT_EQ(e.Number(), errc::kNotResponding);
      EXPECT_NE(e.Detail().find("\"QR\" went out 3 times"), std::string::npos) << e.Detail();
      EXPECT_NE(e.Detail().find("it may still be streaming"), std::string::npos) << e.Detail();
      EXPECT_NE(e.Detail().find("restart it"), std::string::npos) << e.Detail();
      EXPECT_EQ(WrittenSinceMark(), "QR\rQR\rQR\r");
      EXPECT_LT(clock->Now() - start, 5.0);
    }
    EXPECT_FALSE(ControllerInternals::Streaming(*controller));
    clock->Pause(30.0);
    port->PurgeBuffers(0);
  }
}

TEST_F(Streaming, AnyTransactionStopsTheStreamFirst) {
  const std::string good = Line({0, 1, 2, 3, 4, 5, 6}, 6, "\r");
  Start({0, 2}, false, good);
  port->On("QR\r", "QR" + CR + ACK + CR + ">");
  port->On(CTRL_T, Line({0, 9, 9, 9, 9, 9, 9}, 6, ""));
  controller->QuickData();
  EXPECT_EQ(WrittenSinceMark(), "QR\r" + CTRL_T);
  EXPECT_EQ(controller->Fx(), 9);
  EXPECT_FALSE(ControllerInternals::Streaming(*controller));
}

}  // namespace
}  // namespace brellix::testing
