// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The cable pulled under the long operations: brellix-sim hangs its pseudo-terminal up in the
// middle of a record, a stream, a download and a microcode update. Each call ends within one
// time-out of the hang-up with the error that says the device has gone, what the transfers
// report says they did not finish, and the port opened again once the device is back works.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "ControllerFixture.h"
#include "FaultBench.h"
#include "brellix/ErrorNumbers.h"

namespace brellix::testing {
namespace {

struct Pull {
  const char* name;
  std::string after;  // the host's line the phase begins with
  std::uint64_t at;   // the byte of the answer the cable goes at
  std::function<void(FaultBench&)> call;
  // What the call left to read although it raised: a transfer's result, "" when nothing.
  std::function<std::string(FaultBench&)> result = nullptr;
  std::string expectedResult = {};
};

const Pull kPulls[] = {
    {"QuickData", "^T", 10, [](FaultBench& b) { b.C().QuickData(); }},
    {"ReadStreaming", "QS", 100,
     [](FaultBench& b) {
       b.C().StartStreaming();
       for (int i = 0; i < 100; ++i) b.C().ReadStreaming();
     }},
    {"a download", "DT", 20, [](FaultBench& b) { b.C().DownloadMatrix(b.CalFile()); },
     [](FaultBench& b) {
       const CalibrationResult& r = b.C().LastCalibrationResult();
       return std::string(r.transferFailed ? "transfer failed" : "transferred") + "; boxes " +
              b.NewBoxes();
     },
     "transfer failed; boxes Calibration Download: Error sending byte"},
    {"a microcode update", "FU", 200,
     [](FaultBench& b) {
       b.Ui().AnswerNext(MessageAnswer::Yes);
       b.C().FlashMicrocode(b.MicrocodeFile());
     },
     [](FaultBench& b) {
       return std::string(b.C().LastFlashResult().completed ? "completed" : "not completed");
     },
     "not completed"},
};

// How long brellix-sim waits after a fault "gone" before it hangs up.
constexpr double kHangUpDelay = 0.2;

class PulledCable : public ::testing::TestWithParam<const Pull*> {};

TEST_P(PulledCable, TheCallEndsWithinOneTimeOutSayingTheDeviceHasGone) {
  const Pull& pull = *GetParam();
  FaultBench bench(Line::kPty);
  bench.Open("");
  const double timeOut = 0.35;
  bench.NewBoxes();
  bench.SetFault({sim::FaultKind::kGone, pull.after, 1, pull.at});
  const automation::Error e = ErrorOf([&] { pull.call(bench); });
  // brellix-sim hangs up 0.2 s after the line last carried something (the byte the cable goes
  // at is never sent).
  const double ended = bench.TheClock().Now() - (bench.LastTrafficAt() + kHangUpDelay);
  if (std::getenv("FAULT_MATRIX_OBSERVE")) {
    std::printf("OBSERVE pulled cable under %s: ended %.3f s after the hang-up\n", pull.name,
                ended);
  }
  // Within one time-out, with room for a busy machine. A device gone that read as silence would
  // end about as soon, so the error is what tells the two apart.
  EXPECT_LE(ended, timeOut + 0.5);
  EXPECT_EQ(e.Number(), errc::kDeviceGone) << e.Description();
  EXPECT_EQ(e.Description(), "The device on " + bench.PortName() +
                                 " has gone: it was unplugged, switched off or closed at its "
                                 "other end. Close the port and open it again once it is back.");
  // What the system said, for the person who looks into it.
  EXPECT_NE(e.Detail().find("hung up"), std::string::npos) << e.Detail();
  if (pull.result) {
    EXPECT_EQ(pull.result(bench), pull.expectedResult);
  }

  // The next call fails at once, without waiting for anything: a gone device is no silence.
  const double again = bench.TheClock().Now();
  EXPECT_EQ(ErrorOf([&] { bench.C().SendCommand("SF"); }).Number(), errc::kDeviceGone);
  EXPECT_EQ(ErrorOf([&] { bench.C().QuickData(); }).Number(), errc::kDeviceGone);
  EXPECT_LT(bench.TheClock().Now() - again, timeOut);

  // The device is back: a new pseudo-terminal, opened on the same object, with its restart.
  bench.Reopen();
  bench.C().QuickData();
  EXPECT_EQ(bench.C().Fz(), 400);
  ExpectNoUnlockCodeIn(bench);
}

INSTANTIATE_TEST_SUITE_P(Under, PulledCable,
                         ::testing::Values(&kPulls[0], &kPulls[1], &kPulls[2], &kPulls[3]),
                         [](const ::testing::TestParamInfo<const Pull*>& info) {
                           std::string name;
                           for (const char* c = info.param->name; *c; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace brellix::testing
