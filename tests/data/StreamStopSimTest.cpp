// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Stopping a stream against the simulated controller, in process on the virtual clock, on every
// line model: a binary stream whose records hold the prompt's byte or the letters of "QR"
// leaves the next command exact, and a "QR" lost on the line ends the stop in time.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "ControllerFixture.h"
#include "LineModelSim.h"
#include "ScriptedUserInterface.h"
#include "automation/Error.h"
#include "brellix/Controller.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/Port.h"
#include "brellix/VirtualClock.h"
#include "sim/SimBackend.h"

namespace brellix::testing {
namespace {

class StreamStopAgainstSim : public LineModelSim {};

TEST_P(StreamStopAgainstSim, RecordsHoldingThePromptOrQrLeaveTheNextCommandExact) {
  // At 40 counts per N: FX of 62 counts is the byte 0x3E (">"); FX 20818 and FY 15885 counts
  // are the bytes "QR" and ">" CR.
  struct Case {
    std::string name;
    std::string load;
    std::string bytes;  // what FX and FY are on the line, high byte first
  };
  const Case cases[] = {
      {"FX of 62 counts", "1.55:0:0:0:0:0", std::string("\0>\0\0", 4)},
      {"the bytes of QR> in a record", "520.45:397.125:0:0:0:0", "QR>\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open("load=" + c.load);
    controller->DataMode(1);
    controller->DataType(0);
    const std::array<std::int32_t, 6> counts = model->CountsAt(clock->Now());
    const std::string fields = {static_cast<char>(counts[0] >> 8), static_cast<char>(counts[0]),
                                static_cast<char>(counts[1] >> 8), static_cast<char>(counts[1])};
    ASSERT_EQ(fields, c.bytes);
    for (int round = 0; round < 5; ++round) {
      controller->StartStreaming();
      for (int i = 0; i < 3; ++i) controller->ReadStreaming();
      controller->StopStreaming();
      // The record read next is the controller's, whole, and so is the next reply.
      controller->QuickData();
      EXPECT_EQ(controller->QueryErrorCode(), 0) << round;
      EXPECT_EQ(Fields(), counts) << round;
      const std::string reply = controller->SendCommand("SF");
      EXPECT_TRUE(reply.starts_with("SF\r")) << round << ": " << reply;
    }
    controller->ClosePort();
  }
}

TEST_P(StreamStopAgainstSim, ALostQrEndsTheStopWithinFiveSeconds) {
  Open("");
  controller->StartStreaming();
  controller->ReadStreaming();
  model->SetFault({sim::FaultKind::kLoseLine, "QR", 1, 0});
  const double start = clock->Now();
  auto e = ErrorOf([&] { controller->StopStreaming(); });
  EXPECT_LT(clock->Now() - start, 5.0);
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  EXPECT_NE(e.Detail().find("it may still be streaming"), std::string::npos) << e.Detail();
  EXPECT_TRUE(model->State().streaming) << "the controller never heard the stop";
  // Once the line is sound again a restart brings it back.
  model->ClearFault();
  controller->Reset();
  controller->QuickData();
  EXPECT_FALSE(model->State().streaming);
}

INSTANTIATE_TEST_SUITE_P(Lines, StreamStopAgainstSim, ::testing::ValuesIn(kLineModels),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name) c = c == ':' || c == '.' ? '_' : c;
                           return name;
                         });

}  // namespace
}  // namespace brellix::testing
