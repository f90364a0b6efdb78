// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Records, streams and peaks against the simulated controller, on the virtual clock: every
// value read must be the one the simulator put on the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "ScriptedUserInterface.h"
#include "automation/Error.h"
#include "brellix/Controller.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/Port.h"
#include "brellix/VirtualClock.h"
#include "sim/SimBackend.h"

namespace brellix::testing {
namespace {

using Counts = std::array<std::int32_t, 6>;

class DataAgainstSim : public ::testing::Test {
 protected:
  DataAgainstSim()
      : clock(std::make_shared<VirtualClock>(10.0)), ui(std::make_shared<ScriptedUserInterface>()) {
    sim::RegisterSimBackend();
    controller = std::make_unique<Controller>(std::make_unique<Port>(clock), clock, ui);
  }

  // Opens and resets a simulated controller.
  void Open(const std::string& options) {
    controller->OpenPort("sim:" + options);
    model = sim::LastSimModel();
    ASSERT_NE(model, nullptr);
  }

  void Format(std::int16_t mode, std::int16_t type, bool checksum, const std::string& axes) {
    controller->DataMode(mode);
    controller->DataType(type);
    controller->checkSum(checksum);
    controller->EnableAxes(axes);
  }

  Counts Fields() {
    return {controller->Fx(), controller->Fy(), controller->Fz(),
            controller->Tx(), controller->Ty(), controller->Tz()};
  }

  // What a record of the enabled axes holds at time t: the disabled ones read 0 in type R.
  Counts Expected(double t, bool allAxes, const std::string& axes) {
    Counts c = model->CountsAt(t);
    static const char* names[] = {"FX", "FY", "FZ", "TX", "TY", "TZ"};
    if (!allAxes) {
      for (int i = 0; i < 6; ++i) {
        if (axes.find(names[i]) == std::string::npos) c[i] = 0;
      }
    }
    return c;
  }

  // Whether the kept record holds what the controller sent in a record that reached the host at
  // time t: its values of that moment on a line that carries each record whole; on a line model
  // (BRELLIX_SIM_LINE) those of some moment up to the time a record takes in transit before t,
  // each axis between its values at the two ends of that time (the load moves slowly).
  ::testing::AssertionResult Received(double t, bool allAxes, const std::string& axes) {
    const Counts got = Fields();
    if (!OnALineModel()) {
      if (got == Expected(t, allAxes, axes)) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "values of another time than " << t;
    }
    constexpr double kInTransit = 0.06;
    constexpr int kSteps = 60;
    for (std::size_t a = 0; a < 6; ++a) {
      std::int32_t lo = std::numeric_limits<std::int32_t>::max();
      std::int32_t hi = std::numeric_limits<std::int32_t>::min();
      for (int k = 0; k <= kSteps; ++k) {
        const std::int32_t v = Expected(t - kInTransit * k / kSteps, allAxes, axes)[a];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      if (got[a] < lo - 1 || got[a] > hi + 1) {
        return ::testing::AssertionFailure()
               << "axis " << a << " holds " << got[a] << ", the load gave " << lo << " to " << hi;
      }
    }
    return ::testing::AssertionSuccess();
  }

  static bool OnALineModel() {
    const char* line = std::getenv("BRELLIX_SIM_LINE");
    return line != nullptr && *line != '\0' && std::string(line) != "whole";
  }

  std::shared_ptr<VirtualClock> clock;
  std::shared_ptr<ScriptedUserInterface> ui;
  std::unique_ptr<Controller> controller;
  std::shared_ptr<sim::ControllerModel> model;
};

struct StreamCase {
  const char* name;
  const char* options;
  std::int16_t mode;
  std::int16_t type;
  bool checksum;
  const char* axes;
};

class StreamAgainstSim : public DataAgainstSim, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(StreamAgainstSim, EveryStreamedRecordHoldsTheSimulatorsValues) {
  const auto& c = GetParam();
  Open(std::string("vary=4,") + c.options);
  Format(c.mode, c.type, c.checksum, c.axes);
  const bool allAxes = c.type != 2;
  controller->StartStreaming();
  constexpr int kRecords = 3000;
  std::set<std::int32_t> seen;
  double last = clock->Now();
  for (int i = 0; i < kRecords; ++i) {
    std::string raw = controller->ReadStreaming();
    // On the virtual clock each read waits for its record: the clock shows when it came (behind
    // a USB adapter several come in one packet).
    const double t = clock->Now();
    if (OnALineModel()) {
      ASSERT_GE(t, last) << c.name << " record " << i;
    } else {
      ASSERT_GT(t, last) << c.name << " record " << i;
    }
    last = t;
    ASSERT_TRUE(Received(t, allAxes, c.axes)) << c.name << " record " << i;
    ASSERT_EQ(controller->QueryErrorCode(), 0) << c.name << " record " << i;
    if (c.mode == 0) {
      ASSERT_EQ(raw.back(), controller->lfEnabled() ? '\n' : '\r');
    }
    const Counts f = Fields();
    seen.insert(f[0] + f[1] + f[2] + f[3] + f[4] + f[5]);
  }
  EXPECT_GT(seen.size(), 100u) << c.name;  // the load really moved
  controller->StopStreaming();
  // The line is quiet again: single records and commands go through. A single record holds
  // the values of the moment it was asked for.
  const double asked = clock->Now();
  controller->QuickData();
  EXPECT_EQ(Fields(), Expected(asked, allAxes, c.axes)) << c.name;
  EXPECT_EQ(controller->SampleFrequency(), 100);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, StreamAgainstSim,
    ::testing::Values(StreamCase{"binary_H_checksum", "", 1, 0, true, "FX FY FZ TX TY TZ"},
                      StreamCase{"binary_D", "", 1, 1, false, "FX FY FZ TX TY TZ"},
                      StreamCase{"binary_R_checksum", "", 1, 2, true, "FX FY FZ TX TY TZ"},
                      StreamCase{"binary_R_wide_checksum_FX_TZ", "loaded", 1, 2, true, "FX TZ"},
                      StreamCase{"binary_R_wide_FY_TX_TY", "loaded", 1, 2, false, "FY TX TY"},
                      StreamCase{"ascii_R_lf", "", 0, 2, false, "FX FY FZ TX TY TZ"},
                      StreamCase{"ascii_R_no_lf", "lf=0", 0, 2, false, "FX FY FZ TX TY TZ"},
                      StreamCase{"ascii_R_wide_FZ_no_lf", "loaded,lf=0", 0, 2, false, "FZ"},
                      StreamCase{"ascii_H_lf", "", 0, 0, false, "FX FY FZ TX TY TZ"},
                      StreamCase{"ascii_H_no_lf", "lf=0", 0, 0, false, "FX FY FZ TX TY TZ"},
                      StreamCase{"ascii_D_no_lf", "lf=0", 0, 1, false, "FX FY FZ TX TY TZ"},
                      StreamCase{"ascii_D_lf_FX", "", 0, 1, false, "FX"}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST_F(DataAgainstSim, LostAndDamagedBinaryRecordsAreSkippedAndTheRestIsRight) {
  // A byte lost in the middle of the stream and two records with a wrong checksum.
  Open("vary=4,drop-byte=30011,bad-checksum=500,bad-checksum=1700");
  Format(1, 0, true, "FX FY FZ TX TY TZ");
  controller->StartStreaming();
  int read = 0;
  double firstAt = clock->Now();
  while (clock->Now() - firstAt < 30.0) {
    controller->ReadStreaming();
    ASSERT_TRUE(Received(clock->Now(), true, "")) << "record " << read;
    ++read;
  }
  // Each of the three faults costs the damaged record and the three that prove the step again.
  EXPECT_GE(read, 2986);
  EXPECT_LE(read, 2989);
  controller->StopStreaming();
}

TEST_F(DataAgainstSim, QuickDataInEveryFormat) {
  struct Case {
    std::int16_t mode, type;
    bool checksum;
    std::string axes;
  };
  const Case cases[] = {{0, 0, false, "FXFYFZTXTYTZ"}, {0, 1, false, "FXFYFZTXTYTZ"},
                        {0, 2, false, "FX TZ"},        {0, 2, false, "FXFYFZTXTYTZ"},
                        {1, 0, true, "FXFYFZTXTYTZ"},  {1, 1, false, "FXFYFZTXTYTZ"},
                        {1, 2, true, "FY TY"},         {1, 2, false, "TZ"}};
  for (const char* options : {"", "loaded", "lf=0"}) {
    Open(options);
    for (const auto& c : cases) {
      Format(c.mode, c.type, c.checksum, c.axes);
      model->SetLoad({2.5 * c.type, -1.25, 7, 0.5, -0.25 * c.mode, 0.125});
      const double asked = clock->Now();
      controller->QuickData();
      EXPECT_EQ(Fields(), Expected(asked, c.type != 2, c.axes))
          << options << " mode " << c.mode << " type " << c.type << " " << c.axes;
    }
  }
}

TEST_F(DataAgainstSim, PeaksFollowAVaryingLoad) {
  for (std::int16_t mode : {0, 1}) {
    Open("");
    controller->DataMode(mode);
    controller->CollectPeaks(true);
    controller->ClearPeaks();
    Counts lo = model->CountsAt(clock->Now()), hi = lo;
    // The last load is still on when the peaks are asked for: it counts too.
    const std::array<double, 6> loads[] = {{3, -2, 12, 0.25, 0.5, -0.75},
                                           {-6, 4, 8, -0.5, 0.1, 0.9},
                                           {1, -9, 15, 0.05, -1.2, 0.3},
                                           {0, 0, 1, 0, 0, 0}};
    for (const auto& load : loads) {
      model->SetLoad(load);
      Counts c = model->CountsAt(clock->Now());
      for (int a = 0; a < 6; ++a) {
        lo[a] = std::min(lo[a], c[a]);
        hi[a] = std::max(hi[a], c[a]);
      }
      clock->Advance(0.5);
      controller->QuickData();  // the controller samples the load held until now
    }
    controller->ReadPeakData();
    const Counts mins = {controller->MinFx(), controller->MinFy(), controller->MinFz(),
                         controller->MinTx(), controller->MinTy(), controller->MinTz()};
    const Counts maxs = {controller->MaxFx(), controller->MaxFy(), controller->MaxFz(),
                         controller->MaxTx(), controller->MaxTy(), controller->MaxTz()};
    EXPECT_EQ(mins, lo) << "mode " << mode;
    EXPECT_EQ(maxs, hi) << "mode " << mode;
    for (std::int16_t i = 1; i <= 6; ++i)
      EXPECT_LT(controller->PeakFTData(i), controller->PeakFTData(i + 6));
  }
}

TEST_F(DataAgainstSim, SilentControllerEndsEveryReadWithTheNotRespondingError) {
  auto expectSilence = [&](const char* what, const std::function<void()>& body) {
    const double start = clock->Now();
    try {
      body();
      ADD_FAILURE() << what << ": no error";
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.Number(), errc::kNotResponding) << what;
      EXPECT_EQ(e.Description(), "The Controller is Off or Not Responding") << what;
    }
    EXPECT_LE(clock->Now() - start, 1.0) << what;
  };
  // Switched off: the ASCII record read gives up after its wait.
  controller->ResetOnOpen(false);
  Open("off");
  expectSilence("ASCII record", [&] { controller->QuickData(); });

  // Silent from the first Ctrl-T on: the binary record read gives up after the port time-out.
  controller->ResetOnOpen(true);
  Open("silence=^T");
  controller->DataMode(1);
  expectSilence("binary record", [&] { controller->QuickData(); });

  // Silent from "QS" on: starting, reading and stopping the stream all end.
  Open("silence=QS");
  controller->lfEnabled();
  expectSilence("start", [&] { controller->StartStreaming(); });
  expectSilence("read", [&] { controller->ReadStreaming(); });
  expectSilence("stop", [&] { controller->StopStreaming(); });
}

}  // namespace
}  // namespace brellix::testing
