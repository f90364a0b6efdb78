// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Records of another shape against the simulated controller: a controller whose format or
// generation the object does not know (no restart, or a format set behind its back) fails
// with the shape error from QuickData and ReadStreaming; one that it knows reads as before.
#include <gtest/gtest.h>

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

class ShapeAgainstSim : public LineModelSim {};

TEST_P(ShapeAgainstSim, WrongShapesFailFromQuickDataAndReadStreaming) {
  struct Case {
    std::string name;
    std::string options;
    bool reset;
    std::string behindItsBack;  // a format command sent as a plain command line first
    bool knownGeneration;
  };
  const Case cases[] = {
      {"a 16-bit controller without a restart", "loaded", false, "", false},
      {"fewer axes, without a restart", "", false, "CV5", false},
      {"binary records, without a restart", "", false, "CDB", false},
      {"fewer axes behind the object's back", "", true, "CV5", true},
      {"binary records behind the object's back", "loaded", true, "CDB", true},
      // Binary records of a 16-bit controller: without a restart wide fields look narrow, and
      // on a line that delivers a record in pieces only its length tells them apart.
      {"a 16-bit controller's binary records without a restart", "loaded", false, "", false},
      {"the same with checksum", "loaded", false, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object each time: nothing it learnt of an earlier controller is assumed.
    controller = std::make_unique<Controller>(std::make_unique<Port>(clock), clock, ui);
    Open(c.options, c.reset);
    if (!c.behindItsBack.empty()) controller->SendCommand(c.behindItsBack);
    // The format set through the object, as a host does without the restart.
    const bool binary = c.name.find("binary records without") != std::string::npos;
    const bool checksum = c.name.find("checksum") != std::string::npos;
    if (binary || checksum) controller->DataMode(1);
    if (checksum) controller->checkSum(true);
    for (bool stream : {false, true}) {
      auto e = ErrorOf([&] {
        if (stream) {
          controller->StartStreaming();
          controller->ReadStreaming();
        } else {
          controller->QuickData();
        }
      });
      EXPECT_EQ(e.Number(), errc::kRecordShape) << e.Message();
      EXPECT_EQ(e.Description().find(
                    "The data record does not match the data format this object assumes"),
                0u);
      const bool saysUnknown = e.Description().find("Without a restart") != std::string::npos;
      EXPECT_EQ(saysUnknown, !c.knownGeneration) << e.Description();
      EXPECT_EQ(Fields(), (std::array<std::int32_t, 6>{})) << "no values were taken";
      if (stream) controller->StopStreaming();
    }
    controller->ClosePort();
  }
}

TEST_P(ShapeAgainstSim, RecordsOfTheRightShapeReadAsBefore) {
  struct Case {
    std::string name;
    std::string options;
    bool reset;
  };
  const Case cases[] = {
      {"a 16-bit controller after its restart", "loaded", true},
      {"a 12-bit controller after its restart", "", true},
      // The power-on format is the one assumed, and the older generation's fields are narrow.
      {"a 12-bit controller without a restart", "", false},
      {"an older controller without a restart", "firmware=5.20", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.options, c.reset);
    controller->QuickData();
    auto counts = model->CountsAt(clock->Now());
    EXPECT_EQ(Fields(), counts);
    // Record after record, as a loop of a host's reads them: the line end and prompt of one
    // never start the next.
    for (int i = 0; i < 30; ++i) {
      controller->QuickData();
      ASSERT_EQ(Fields(), counts) << "record " << i;
    }
    controller->StartStreaming();
    for (int i = 0; i < 5; ++i) controller->ReadStreaming();
    controller->StopStreaming();
    EXPECT_EQ(Fields(), counts);  // the load stands still
    controller->ClosePort();
  }
}

// Binary records in the same loop, with and without checksum, learnt once without a restart.
TEST_P(ShapeAgainstSim, BinaryRecordsOfTheRightShapeReadAsBefore) {
  for (const char* options : {"", "firmware=5.20"}) {
    for (bool checksum : {false, true}) {
      SCOPED_TRACE(std::string(options) + (checksum ? ", with checksum" : ""));
      Open(options, false);
      controller->DataMode(1);
      controller->checkSum(checksum);
      const auto counts = model->CountsAt(clock->Now());
      for (int i = 0; i < 30; ++i) {
        controller->QuickData();
        ASSERT_EQ(Fields(), counts) << "record " << i;
      }
      controller->StartStreaming();
      for (int i = 0; i < 5; ++i) controller->ReadStreaming();
      controller->StopStreaming();
      EXPECT_EQ(Fields(), counts);
      controller->ClosePort();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, ShapeAgainstSim, ::testing::ValuesIn(kLineModels),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name) c = c == ':' || c == '.' ? '_' : c;
                           return name;
                         });

}  // namespace
}  // namespace brellix::testing
