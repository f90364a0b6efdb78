// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Records whose shape the object does not know (no restart told the generation), on exact bytes
// and the virtual clock, delivered as the lines users have deliver them: a byte at a time, in
// bursts, with pauses. A binary record's length is learnt once, from the quiet after it; an
// ASCII record is judged by its line end. Neither ever reads as values of another shape.
#include <gtest/gtest.h>

#include "DataFixture.h"

namespace brellix::testing {
namespace {

using Rec = std::array<std::int32_t, 7>;

// 115200 baud, ten bits a byte.
constexpr double kUartByte = 1 / 11520.0;

class ShapeLearning : public ControllerFixture {
 protected:
  void SetUp() override { Open(); }

  // The format set through the object, without a restart: the generation stays unknown.
  void Binary(bool checksum = false) {
    port->On("CDB\r", Acked("CDB"));
    controller->DataMode(1);
    if (checksum) {
      port->On("CDE\r", Acked("CDE"));
      controller->checkSum(true);
    }
  }

  // `bytes` as the answer to the next write, one every `apart` seconds from `after` on.
  void Paced(const std::string& bytes, double apart, double after = 0.001) {
    const std::size_t write = port->Writes().size() + 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      port->AfterWrite(write, bytes.substr(i, 1), after + apart * static_cast<double>(i));
    }
  }

  Rec Record() {
    Rec r{};
    for (std::int16_t i = 0; i <= 6; ++i) r[i] = controller->SensorDataRecord(i);
    return r;
  }
};

// A binary record of data type R: status, then six fields of `width` bytes.
std::string RecordR(const std::vector<std::int32_t>& values, int width) {
  std::string rec(1, '\0');
  for (std::int32_t v : values) rec += Field(v, width);
  return rec;
}

TEST_F(ShapeLearning, ABinaryRecordOfAnotherLengthIsRefusedOnEveryLine) {
  // A 16-bit controller's record (wide fields, 19 bytes) where narrow ones (13) are assumed: on
  // a line that hands over a byte at a time, the first 13 bytes are there before the rest.
  const std::string wide = RecordR({960, -1440, 6400, 2000, -800, 320}, 3);
  struct Case {
    std::string name;
    double apart;  // between bytes
    double pause;  // before the last six bytes, beyond `apart`
  };
  const Case cases[] = {
      {"whole", 0, 0},
      {"a UART at 115200 baud", kUartByte, 0},
      {"a USB adapter's second packet 16 ms later", 0, 0.016},
      {"a slow controller, 30 ms between bytes", 0.03, 0},
  };
  Binary();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Paced(wide.substr(0, 13), c.apart);
    const std::size_t write = port->Writes().size() + 1;
    for (std::size_t i = 13; i < wide.size(); ++i) {
      port->AfterWrite(write, wide.substr(i, 1),
                       0.001 + c.apart * static_cast<double>(i) + c.pause);
    }
    auto e = ErrorOf([&] { controller->QuickData(); });
    EXPECT_EQ(e.Number(), errc::kRecordShape) << e.Message();
    EXPECT_NE(e.Detail().find("more came after the 13 bytes of a record"), std::string::npos)
        << e.Detail();
    EXPECT_EQ(Record(), Rec{}) << "no values were taken";
    clock->Pause(1.0);
    port->PurgeBuffers(0);
  }
}

TEST_F(ShapeLearning, TheLengthIsLearntOnceThenReadAsTheFormatSays) {
  const std::string narrow = RecordR({60, -90, 400, 125, -50, 20}, 2);
  Binary();
  Paced(narrow, kUartByte);
  double start = clock->Now();
  controller->QuickData();
  EXPECT_EQ(Record(), (Rec{0, 60, -90, 400, 125, -50, 20}));
  // The first read waits for the quiet after the record: 0.1 s once the last byte came.
  const double learning = clock->Now() - start;
  EXPECT_NEAR(learning, 0.001 + 12 * kUartByte + 0.1, 1e-6);

  // From then on a record is read as soon as it is there.
  Paced(narrow, kUartByte);
  start = clock->Now();
  controller->QuickData();
  EXPECT_NEAR(clock->Now() - start, 0.001 + 12 * kUartByte, 1e-6);
  EXPECT_EQ(controller->Tz(), 20);

  // Another format is learnt afresh: with checksum the record is one byte longer.
  port->On("CDE\r", Acked("CDE"));
  controller->checkSum(true);
  Paced(narrow + Sum(narrow), kUartByte);
  start = clock->Now();
  controller->QuickData();
  EXPECT_GT(clock->Now() - start, 0.1);
  EXPECT_EQ(controller->Fx(), 60);
}

TEST_F(ShapeLearning, AStreamLearnsTheLengthFromOneRecordBeforeItStarts) {
  Binary();
  const std::size_t before = port->Written().size();
  const std::string wide = RecordR({960, -1440, 6400, 2000, -800, 320}, 3);
  Paced(wide, kUartByte);
  port->On("CL\r", "CL\r" + ACK + "Line feeds enabled\r\n" + ACK + "\r\n>");
  auto e = ErrorOf([&] { controller->StartStreaming(); });
  EXPECT_EQ(e.Number(), errc::kRecordShape);
  EXPECT_EQ(port->Written().substr(before), "CL\r" + CTRL_T) << "no stream was started";
  EXPECT_FALSE(ControllerInternals::Streaming(*controller));

  // A record of the right length lets the stream start, and its records read as values.
  const std::string narrow = RecordR({60, -90, 400, 125, -50, 20}, 2);
  Paced(narrow, kUartByte);
  port->On("QS\r", "QS\r" + ACK + "\r" + narrow + narrow);
  controller->StartStreaming();
  EXPECT_EQ(controller->ReadStreaming(), narrow);
  EXPECT_EQ(controller->Ty(), -50);
}

TEST_F(ShapeLearning, AnAsciiRecordIsJudgedByItsLineEnd) {
  struct Case {
    std::string name;
    std::string record;    // as the controller sends it, line end and prompt included
    std::uint32_t number;  // 0: read as values
  };
  const Case cases[] = {
      {"narrow fields, as assumed", Decimal({0, 60, -90, 400, 125, -50, 20}, 6) + "\r\n>", 0},
      {"wide fields of a 16-bit controller",
       Decimal({0, 960, -1440, 6400, 2000, -800, 320}, 8) + "\r\n>", errc::kRecordShape},
      {"two axes of six", Decimal({0, 60, 400}, 6) + "\r\n>", errc::kRecordShape},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened anew: what an earlier case learnt holds no more.
    controller->ClosePort();
    Open();
    Paced(c.record, kUartByte);
    if (c.number == 0) {
      controller->QuickData();
      EXPECT_EQ(Record(), (Rec{0, 60, -90, 400, 125, -50, 20}));
      EXPECT_EQ(port->Unread(), "");
    } else {
      const Rec before = Record();
      auto e = ErrorOf([&] { controller->QuickData(); });
      EXPECT_EQ(e.Number(), c.number);
      EXPECT_EQ(Record(), before) << "the last good record stays";
    }
  }
}

TEST_F(ShapeLearning, TheLastRecordsPromptComingLateStartsNoRecord) {
  // On a UART the line end and prompt of a record arrive after the host took the record and
  // purged the line; the next record's read must not start with them.
  ControllerInternals::SetControllerVersionFlag(*controller, 0);
  const std::string rec = Decimal({0, 1, 2, 3, 4, 5, 6}, 6);
  port->On(CTRL_T, rec);
  port->AfterWrite(port->Writes().size() + 2, "\r\n>" + Decimal({0, 7, 8, 9, 10, 11, 12}, 6),
                   kUartByte);
  controller->QuickData();
  EXPECT_EQ(controller->Tz(), 6);
  controller->QuickData();
  EXPECT_EQ(Record(), (Rec{0, 7, 8, 9, 10, 11, 12}));
}

}  // namespace
}  // namespace brellix::testing
