// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Storing calibration information, reading the calibration back and creating tool frames
// against the simulated controller, in process on the virtual clock, on both generations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "CalFiles.h"
#include "ConfigInternals.h"
#include "ControllerFixture.h"
#include "ScriptedUserInterface.h"
#include "SharedPort.h"
#include "brellix/Controller.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/Port.h"
#include "brellix/VirtualClock.h"
#include "sim/SimBackend.h"

namespace brellix::testing {
namespace {

struct Generation {
  std::string name;
  std::string options;
  bool newer;
};

// A Controller on the simulated controller's line, and what the controller holds.
class SimLine : public ::testing::Test {
 protected:
  SimLine()
      : clock(std::make_shared<VirtualClock>(5.0)),
        ui(std::make_shared<ScriptedUserInterface>()),
        device(clock) {
    sim::RegisterSimBackend();
    controller =
        std::make_unique<Controller>(std::make_unique<SharedPort>(device, true), clock, ui);
  }

  void Open(const std::string& options) {
    controller->OpenPort("sim:" + options);
    model = sim::LastSimModel();
  }

  const sim::ControllerState& Sim() const { return model->State(); }

  // Another Controller on the same line that restarts the controller: what it reads is what
  // the controller kept over the restart.
  std::unique_ptr<Controller> AfterARestart() {
    auto c = std::make_unique<Controller>(std::make_unique<SharedPort>(device, false), clock, ui);
    c->OpenPort("sim:");
    return c;
  }

  // Monitoring on, line feeds off and binary records: the settings a store must leave alone.
  void UnusualSettings() {
    controller->SensorMonitoring(true);
    controller->lfEnabled(false);
    controller->DataMode(1);
  }
  void ExpectUnusualSettingsKept() {
    EXPECT_TRUE(Sim().run.monitoring);
    EXPECT_FALSE(Sim().run.lineFeeds);
    EXPECT_TRUE(Sim().binary);
    EXPECT_EQ(controller->DataMode(), 1);
    EXPECT_FALSE(controller->lfEnabled());
    EXPECT_TRUE(controller->SensorMonitoring());
  }

  struct Info {
    double countsPerForce, countsPerTorque;
    std::string serial, force, torque, distance;
  };
  static void ExpectInfo(Controller& c, const Info& i) {
    EXPECT_EQ(c.CountsPerForce(), i.countsPerForce);
    EXPECT_EQ(c.CountsPerTorque(), i.countsPerTorque);
    EXPECT_EQ(c.SerialNumber(), i.serial);
    EXPECT_EQ(c.ForceUnits(), i.force);
    EXPECT_EQ(c.TorqueUnits(), i.torque);
    EXPECT_EQ(c.DistanceUnits(), i.distance);
  }
  std::shared_ptr<VirtualClock> clock;
  std::shared_ptr<ScriptedUserInterface> ui;
  Port device;
  std::unique_ptr<Controller> controller;
  std::shared_ptr<sim::ControllerModel> model;
  CalFiles files;
};

class StoreAndReadBack : public SimLine, public ::testing::WithParamInterface<Generation> {
 protected:
  void SetUp() override { Open(GetParam().options); }

  // The newer generation keeps the transducer's serial number apart from the record: the line
  // that stores the record carries none, and "TT" reports the one a download set.
  std::string StoredSerial(const std::string& given) const {
    return GetParam().newer ? "FT12345" : given;
  }
};

INSTANTIATE_TEST_SUITE_P(BothGenerations, StoreAndReadBack,
                         ::testing::Values(Generation{"older", "firmware=5.20", false},
                                           Generation{"newer", "firmware=6.01", true}),
                         [](const auto& info) { return info.param.name; });

TEST_P(StoreAndReadBack, SetCalibrationInfoIsReadBackAsGiven) {
  UnusualSettings();
  controller->SetCalibrationInfo("lbf", "in", 123.5, 4567.25, "FT0042");
  ExpectUnusualSettingsKept();
  const Info stored{123.5, 4567.25, StoredSerial("FT0042"), "lbf", "lbf-in", "in"};
  // The values the object held are forgotten: the next question asks the controller.
  ExpectInfo(*controller, stored);
  ExpectUnusualSettingsKept();
  // And the controller keeps them over a restart.
  ExpectInfo(*AfterARestart(), stored);
  EXPECT_TRUE(ui->Boxes().empty());
}

TEST_P(StoreAndReadBack, SetCalvexIsReadBackAsTheFileSays) {
  TestCalFile values;
  values.serialNumber = "FT7001";
  values.countsPerForce = 175;
  values.countsPerTorque = 3250.5;
  values.forceUnits = "kgf";
  values.torqueUnits = "kgf-cm";
  values.distanceUnits = "cm";
  UnusualSettings();
  controller->SetCalvex(files.Write(values));
  ExpectUnusualSettingsKept();
  const Info stored{175, 3250.5, StoredSerial("FT7001"), "kgf", "kgf-cm", "cm"};
  ExpectInfo(*controller, stored);
  ExpectInfo(*AfterARestart(), stored);
}

TEST_P(StoreAndReadBack, ADownloadedFileReadsBackInEitherDataMode) {
  TestCalFile values;
  values.defaultResolution = 16;  // a single-precision matrix where the controller takes one
  controller->DownloadMatrix(files.Write(values));
  ASSERT_TRUE(controller->LastCalibrationResult().Succeeded())
      << controller->LastCalibrationResult().firstMismatch;
  const double sixteen = controller->ControllerVersion() == 1 ? 16 : 1;
  ExpectInfo(*controller, {40 * sixteen, 1000 * sixteen, "FT4321", "N", "N-m", "m"});
  EXPECT_EQ(controller->MaxForce(), 580);
  EXPECT_EQ(controller->MaxTorque(), 20);

  for (std::int16_t mode : {0, 1}) {
    SCOPED_TRACE(mode == 0 ? "ASCII records" : "binary records");
    controller->Reset();  // forgets the matrix read before
    controller->DataMode(mode);
    // Both dumps show the matrix scaled by 8192 in whole numbers.
    for (std::int16_t r = 0; r < 6; ++r) {
      for (std::int16_t c = 0; c < 8; ++c) {
        EXPECT_NEAR(controller->calibrationMatrix(r, c), values.matrix[r][c], 0.5 / 8192)
            << r << "," << c;
      }
    }
    EXPECT_EQ(controller->thermistorValue(), 2070);  // the simulated transducer's own reading
    // The settings the reading changed are back.
    EXPECT_EQ(Sim().binary, mode == 1);
    EXPECT_EQ(Sim().dataType, 2);
    EXPECT_FALSE(Sim().diagnosticOutput);
    EXPECT_EQ(Sim().run.gaugeCount, 6);
    EXPECT_FALSE(Sim().run.monitoring);
    controller->QuickData();  // records in calibrated counts again
    EXPECT_EQ(controller->DataMode(), mode);
  }
}

TEST_P(StoreAndReadBack, ACreatedFrameReadsBackItsTransformAndCarriesTheInformation) {
  controller->SetCalibrationInfo("lbf", "in", 200, 4000, "FT0042");
  // A translation step of 200 / 4000 / 100 = 0.0005 in; rotations in tenths of a degree.
  controller->CreateToolTransform(3, "GRIP", 0.25, -0.5, 1.5, 0, 4.25, 90);
  const sim::ToolFrame& made = Sim().run.frames[3];
  EXPECT_EQ(made.name, "GRIP");
  EXPECT_EQ(made.transform, (std::array<std::int16_t, 6>{500, -1000, 3000, 0, 42, 900}));
  EXPECT_EQ(made.calInfo, Sim().run.frames[0].calInfo);
  EXPECT_TRUE(Sim().permanent.frames[3].defined) << "the run-time memory was saved";
  EXPECT_EQ(Sim().run.activeFrame, 0) << "the active frame stays active";

  controller->ActiveFrame(3);
  std::array<double, 6> transform{};
  controller->ToolFrameData(transform);
  EXPECT_EQ(transform, (std::array<double, 6>{0.25, -0.5, 1.5, 0, 4.2, 90}));
  EXPECT_EQ(controller->FrameName(), "GRIP");
  ExpectInfo(*controller, {200, 4000, StoredSerial("FT0042"), "lbf", "lbf-in", "in"});
}

TEST_F(SimLine, AWrongChecksumKeptByTheMemoryEditorIsFoundOnTheNextRead) {
  // Only the older generation keeps the record as bytes with a checksum. Frame 0's checksum byte
  // stands at DCE8 + 36 = DD0C; the editor keeps what it is given.
  Open("firmware=5.20");
  SerialPort& line = controller->Port();
  const std::uint8_t sound = Sim().run.frames[0].calInfo[36];
  const std::string wrong = sound == 0 ? "01" : "00";
  line.WriteString("EDDD0C\r");
  clock->Pause(0.1);
  for (char c : "/" + wrong + "\rq") {
    line.WriteChars(std::string(1, c), 1);
    clock->Pause(0.1);
  }
  line.PurgeBuffers(15);
  EXPECT_NE(Sim().permanent.frames[0].calInfo[36], sound);

  auto e = ErrorOf([&] { AfterARestart(); });
  EXPECT_EQ(e.Number(), errc::kCalibrationInfo);
  EXPECT_EQ(e.Description(),
            "The calibration information for the transducer at tool frame 0 (BASE) could not be "
            "found.  Please specify the dat file containing this information.");
  // Storing the information again mends it.
  controller->SetCalvex(files.Write(TestCalFile{}));
  ExpectInfo(*AfterARestart(), {40, 1000, "FT4321", "N", "N-m", "m"});
}

}  // namespace
}  // namespace brellix::testing
