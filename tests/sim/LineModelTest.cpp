// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The line models of the simulated controller on exact bytes and virtual times: which bytes
// reach the host when, on a UART, behind a USB adapter, from a slow controller.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "SimFixture.h"
#include "sim/LineModel.h"

namespace brellix::sim::testing {
namespace {

// What reached the host, and when.
struct Arrival {
  double time;
  std::string bytes;
};

class LineModelTest : public SimFixture {
 protected:
  // Sends `bytes` now and collects the answer, taking it each time the model says more is due,
  // as a host blocked on the line would, until nothing more comes before `until`.
  std::vector<Arrival> Arrivals(std::string_view bytes, double until = 1.0) {
    model->Receive(bytes, now);
    std::vector<Arrival> out;
    const double end = now + until;
    for (auto next = model->NextOutputTime(); next && *next <= end;
         next = model->NextOutputTime()) {
      now = std::max(now, *next);
      std::string got = model->TakeOutput(now);
      if (!got.empty()) out.push_back({now, std::move(got)});
    }
    return out;
  }

  static std::string Joined(const std::vector<Arrival>& arrivals) {
    std::string all;
    for (const Arrival& a : arrivals) all += a.bytes;
    return all;
  }
};

TEST(LineModelNames, ReadAndWriteTheTextForm) {
  struct Case {
    std::string text;
    LineModel::Kind kind;
    double interval;
  };
  const Case cases[] = {
      {"whole", LineModel::Kind::kWhole, 0.0},    {"uart", LineModel::Kind::kUart, 0.0},
      {"usb:1", LineModel::Kind::kUsb, 0.001},    {"usb:16", LineModel::Kind::kUsb, 0.016},
      {"slow:0.5", LineModel::Kind::kSlow, 5e-4},
  };
  for (const auto& c : cases) {
    auto line = ParseLineModel(c.text);
    ASSERT_TRUE(line) << c.text;
    EXPECT_EQ(line->kind, c.kind) << c.text;
    EXPECT_DOUBLE_EQ(line->interval, c.interval) << c.text;
    EXPECT_EQ(LineModelName(*line), c.text);
  }
  for (const char* bad : {"", "usb", "usb:", "usb:0", "usb:-1", "usb:x", "slow:20000", "uart:3",
                          "serial", "USB:16"}) {
    EXPECT_FALSE(ParseLineModel(bad)) << bad;
  }
  EXPECT_THROW(ParseSimOptions("line=usb:0"), std::invalid_argument);
  EXPECT_THROW(ParseSimOptions("baud=12"), std::invalid_argument);
  EXPECT_EQ(ParseSimOptions("line=USB:16").line, *ParseLineModel("usb:16"));
  EXPECT_EQ(ParseSimOptions("").line, LineModel{});
}

TEST_F(LineModelTest, EveryLineCarriesTheSameBytesAtItsOwnPace) {
  struct Case {
    std::string options;
    // Each byte alone, this far after the one before; 0: not one at a time.
    double byteApart;
    // Arrivals only at multiples of this (a USB latency timer) or once a packet is full.
    double tick;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"line=uart", 1 / 11520.0, 0},
      {"line=uart,baud=9600", 1 / 960.0, 0},
      {"line=slow:0.5", 0.0005, 0},
      {"line=usb:1", 0, 0.001},
      {"line=usb:16", 0, 0.016},
  };
  std::string whole;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Make(c.options);
    // A query and its reply, then a record.
    std::vector<Arrival> arrivals = Arrivals("SF\r");
    std::vector<Arrival> record = Arrivals("\x14");
    arrivals.insert(arrivals.end(), record.begin(), record.end());
    const std::string bytes = Joined(arrivals);
    if (c.options.empty()) {
      whole = bytes;
      // Whole: the echo at once, the reply a millisecond later, then the record, each in one
      // piece.
      EXPECT_EQ(arrivals.size(), 3u);
      continue;
    }
    EXPECT_EQ(bytes, whole) << "the same bytes, in the same order";
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
      const double apart = arrivals[i].time - arrivals[i - 1].time;
      if (c.byteApart > 0) {
        EXPECT_EQ(arrivals[i].bytes.size(), 1u);
        EXPECT_GE(apart, c.byteApart - 1e-9) << i;
      }
    }
    if (c.tick > 0) {
      for (const Arrival& a : arrivals) {
        EXPECT_LE(a.bytes.size(), 62u);
        const double ticks = a.time / c.tick;
        EXPECT_NEAR(ticks, std::round(ticks), 1e-6) << a.time;
      }
      // What a UART carries in one tick arrives together.
      EXPECT_LT(arrivals.size(), bytes.size());
    }
  }
}

TEST_F(LineModelTest, AUsbAdapterSendsAFullPacketBeforeItsTimerRunsOut) {
  // The calibration settings dump is longer than a packet: the first 62 bytes leave as soon as
  // the UART has carried them, well before the 16 ms timer.
  Make("line=usb:16");
  const double start = now;
  std::vector<Arrival> arrivals = Arrivals("DS\r");
  ASSERT_GE(arrivals.size(), 2u);
  EXPECT_EQ(arrivals[0].bytes.size(), 62u);
  EXPECT_LT(arrivals[0].time - start, 0.016);
  EXPECT_NEAR(arrivals[0].time - start, 62 / 11520.0, 0.002);  // the reply follows its echo
}

TEST_F(LineModelTest, AStreamWithoutDelaysStaysWithinTheLineRate) {
  // Without delays the controller makes records as fast as they are taken; on a UART it takes
  // them only as the line carries them.
  Make("line=uart,no-delays");
  Arrivals("QS\r", 0.01);
  const double start = now;
  std::size_t carried = Joined(Arrivals("", 1.0)).size();
  EXPECT_NEAR(now - start, 1.0, 0.01);
  EXPECT_NEAR(static_cast<double>(carried), 11520.0, 64.0);
}

}  // namespace
}  // namespace brellix::sim::testing
