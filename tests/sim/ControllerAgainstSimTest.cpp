// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The Controller's readers against the simulated controller's replies, in process and on the
// virtual clock: every reader must find in the simulator's answer what it looks for.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptedUserInterface.h"
#include "automation/Error.h"
#include "brellix/Controller.h"
#include "brellix/Port.h"
#include "brellix/VirtualClock.h"
#include "sim/SimBackend.h"

namespace brellix::sim {
namespace {

// Opens a Controller on a simulated device chosen by an option string, then checks it from two
// sides: the values the Controller returns, and the state held in the ControllerModel behind the
// port. The fixture owns the clock, the scripted user interface and the Controller, and Open
// fetches the model once the port is open, so tests that look at the model call Open first. Two
// parameterised suites repeat one check over firmware generations and record formats; the other
// tests cover settings, start-up commands, peaks, frames and failures. Expected errors are
// compared as offsets from the automation error base.
constexpr std::uint32_t kBase = automation::kObjectErrorBase;

class ControllerAgainstSimTest : public ::testing::Test {
 protected:
  // The Port, the Controller and the test share one clock object, so a Pause in a test moves the
  // same time that the Port and the Controller were given. The backend is registered here, ahead
  // of any OpenPort with a "sim:" name.
  ControllerAgainstSimTest()
      : clock(std::make_shared<VirtualClock>(10.0)),
        ui(std::make_shared<brellix::testing::ScriptedUserInterface>()) {
    RegisterSimBackend();
    controller = std::make_unique<Controller>(std::make_unique<Port>(clock), clock, ui);
  }

  // Opens "sim:options" with the reset that OpenPort runs.
  void Open(const std::string& options) {
    controller->OpenPort("sim:" + options);
    // Reached only when OpenPort returns. If opening throws, model stays null in a fresh fixture,
    // so the tests of failed openings check the error alone.
    model = LastSimModel();
  }

  // Runs body and returns the thrown error's number less kBase, or 0 if nothing was thrown.
  // lastError changes only when an automation::Error is caught, so after a 0 it still holds the
  // text of an earlier failure. Other exception types pass through and fail the test.
  std::uint32_t ErrorNumber(const std::function<void()>& body) {
    try {
      body();
    } catch (const automation::Error& e) {
      lastError = e.Description();
      return e.Number() - kBase;
    }
    return 0;
  }

  std::shared_ptr<VirtualClock> clock;
  std::shared_ptr<brellix::testing::ScriptedUserInterface> ui;
  std::unique_ptr<Controller> controller;
  std::shared_ptr<ControllerModel> model;
  std::string lastError;
};

// One simulated generation and the values its reset must yield. The loaded case has 16 times the
// counts per unit of the others: 40 x 16 = 640 for force and 1000 x 16 = 16000 for torque.
struct GenerationCase {
  const char* options;
  double firmware;
  int controllerVersion;
  double countsPerForce;
  double countsPerTorque;
};

class GenerationTest : public ControllerAgainstSimTest,
                       public ::testing::WithParamInterface<GenerationCase> {};

TEST_P(GenerationTest, ResetReadsBannerAndCalibrationInformation) {
  const auto& c = GetParam();
  Open(c.options);
  EXPECT_DOUBLE_EQ(controller->FirmwareVersion(), c.firmware);
  EXPECT_EQ(controller->ControllerVersion(), c.controllerVersion);
  EXPECT_DOUBLE_EQ(controller->CountsPerForce(), c.countsPerForce);
  EXPECT_DOUBLE_EQ(controller->CountsPerTorque(), c.countsPerTorque);
  EXPECT_EQ(controller->MaxForce(), 580);
  EXPECT_EQ(controller->MaxTorque(), 20);
  EXPECT_EQ(controller->SerialNumber(), "FT12345");
  EXPECT_EQ(controller->ForceUnits(), "N");
  EXPECT_EQ(controller->TorqueUnits(), "N-m");
  EXPECT_EQ(controller->DistanceUnits(), "m");
  EXPECT_EQ(controller->ActiveFrame(), 0);
  EXPECT_EQ(controller->FrameName(), "BASE");
  // Records parse with the generation's field widths.
  EXPECT_EQ(controller->Fz(true), 400 * (c.controllerVersion ? 16 : 1));
}

INSTANTIATE_TEST_SUITE_P(Generations, GenerationTest,
                         ::testing::Values(GenerationCase{"firmware=5.20", 5.2, 0, 40, 1000},
                                           GenerationCase{"firmware=6.01", 6.01, 0, 40, 1000},
                                           GenerationCase{"firmware=6.01,loaded", 6.01, 1, 640,
                                                          16000}));

// One way of sending records: mode, type, checksum and enabled axes, on top of the options the
// port is opened with. The test scales its expected counts by the controller version, so the same
// row layout serves both resolutions.
struct FormatCase {
  const char* options;
  int dataMode;
  int dataType;
  bool checksum;
  const char* axes;
};

class RecordFormatTest : public ControllerAgainstSimTest,
                         public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RecordFormatTest, QuickDataAndStreamsReadTheRecords) {
  const auto& c = GetParam();
  Open(c.options);
  int scale = controller->ControllerVersion() ? 16 : 1;
  controller->DataMode(static_cast<std::int16_t>(c.dataMode));
  controller->DataType(static_cast<std::int16_t>(c.dataType));
  controller->checkSum(c.checksum);
  controller->EnableAxes(c.axes);
  // Expects a real Fy unless the data type is 2 and the axis list is partial. With type 2 and "FX
  // TZ", Fy must read 0; with types 0 and 1 it must read -90 times the scale.
  bool all = c.dataType != 2 || std::string(c.axes) == "FXFYFZTXTYTZ";
  controller->QuickData();
  EXPECT_EQ(controller->Fx(), 60 * scale);
  EXPECT_EQ(controller->Tz(), 20 * scale);
  EXPECT_EQ(controller->Fy(), all ? -90 * scale : 0);
  EXPECT_EQ(controller->QueryErrorCode(), 0);

  // Set before streaming starts, so all five records must show the new load and not the one
  // QuickData read: -1 x 40 = -40 for Fx and 0.25 x 1000 = 250 for Tz, times the scale.
  model->SetLoad({-1, 0, 0, 0, 0, 0.25});
  controller->StartStreaming();
  for (int i = 0; i < 5; ++i) {
    controller->ReadStreaming();
    EXPECT_EQ(controller->Fx(), -40 * scale);
    EXPECT_EQ(controller->Tz(), 250 * scale);
  }
  controller->StopStreaming();
  // The line is quiet again: a transaction goes through.
  EXPECT_EQ(controller->SampleFrequency(), 100);
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordFormatTest,
                         ::testing::Values(FormatCase{"", 0, 2, false, "FXFYFZTXTYTZ"},
                                           FormatCase{"", 0, 2, false, "FX TZ"},
                                           FormatCase{"", 0, 1, false, "FXFYFZTXTYTZ"},
                                           FormatCase{"", 0, 0, false, "FXFYFZTXTYTZ"},
                                           FormatCase{"", 1, 2, false, "FXFYFZTXTYTZ"},
                                           FormatCase{"", 1, 2, true, "FX TZ"},
                                           FormatCase{"", 1, 1, true, "FXFYFZTXTYTZ"},
                                           FormatCase{"", 1, 0, false, "FXFYFZTXTYTZ"},
                                           FormatCase{"loaded", 0, 2, false, "FXFYFZTXTYTZ"},
                                           FormatCase{"loaded", 1, 2, true, "FX TZ"},
                                           FormatCase{"lf=0", 0, 2, false, "FXFYFZTXTYTZ"}));

TEST_F(ControllerAgainstSimTest, SettingsQueriesReadWhatTheSettingsSet) {
  Open("");
  EXPECT_FALSE(controller->UseAnalog());
  EXPECT_EQ(controller->CommFastLevel(), 0);
  EXPECT_TRUE(controller->lfEnabled());
  EXPECT_FALSE(controller->TempComp());
  EXPECT_FALSE(controller->SensorMonitoring());
  EXPECT_EQ(controller->SensorAveraging(), 0);
  EXPECT_EQ(controller->FilterClock(), 2);
  EXPECT_EQ(controller->StartUpBuffer(), "");

  controller->CollectPeaks(true);
  EXPECT_TRUE(controller->CollectPeaks());
  controller->SampleFrequency(250);
  EXPECT_EQ(controller->SampleFrequency(), 250);
  controller->StartUpBuffer("SB");
  EXPECT_EQ(controller->StartUpBuffer(), "SB");
  // Looks past the Controller's own getter to confirm that the text reached the simulator's run
  // memory, where the start-up buffer is macro 0.
  EXPECT_EQ(model->State().run.zipMacros[0], "SB");
  controller->SensorAveraging(16);
  controller->FilterClock(5);
  controller->CommFastLevel(2);
  controller->UseAnalog(true);
  controller->TempComp(true);
  EXPECT_TRUE(model->State().run.analogOutput);
  EXPECT_EQ(model->State().run.fastLevel, 2);

  // Saved settings outlive a restart; with binary records the readers take bytes.
  controller->StoreRunMemory();
  // The store has to come before this reset, since the queries below expect the values set above
  // and not the defaults read at the start of the test.
  controller->Reset();
  controller->DataMode(1);
  EXPECT_EQ(controller->SampleFrequency(), 250);
  EXPECT_EQ(controller->SensorAveraging(), 16);
  EXPECT_EQ(controller->FilterClock(), 5);
  EXPECT_EQ(controller->CommFastLevel(), 2);
  EXPECT_EQ(controller->ActiveFrame(), 0);
  EXPECT_EQ(controller->FrameName(), "BASE");
}

// The test calls no setter, so the data mode, checksum flag and enabled axes it reads must come
// from what the start-up commands did to the controller during opening.
TEST_F(ControllerAgainstSimTest, StartUpBufferDataFormatReachesTheCache) {
  Open("startup=\"CDB;CDE;CV9\"");
  EXPECT_EQ(controller->DataMode(), 1);
  EXPECT_TRUE(controller->checkSum());
  EXPECT_TRUE(controller->IsEnabled("FX"));
  EXPECT_FALSE(controller->IsEnabled("FY"));
  EXPECT_EQ(controller->Tx(true), 125);
}

// The start-up buffer begins a stream before the host has asked for anything. Opening must end
// with the stream stopped, or records would mix with the reply that the Fx read waits for.
TEST_F(ControllerAgainstSimTest, StartUpStreamIsStoppedByReset) {
  Open("startup=\"CV1;QS\"");
  EXPECT_FALSE(model->State().streaming);
  EXPECT_EQ(controller->Fx(true), 60);
}

TEST_F(ControllerAgainstSimTest, PeaksBiasAndFrames) {
  Open("");
  controller->CollectPeaks(true);
  controller->ClearPeaks();
  model->SetLoad({3, 0, 0, 0, 0, 0});
  // Lets virtual time pass under each load so that peaks are collected from it. At 40 counts per
  // unit, 3 gives the maximum 120 and -2 the minimum -80; -0.004 x 1000 gives -4 for Tz.
  clock->Pause(0.1);
  model->SetLoad({-2, 0, 0, 0, 0, -0.004});
  clock->Pause(0.1);
  controller->ReadPeakData();
  EXPECT_EQ(controller->MaxFx(), 120);
  EXPECT_EQ(controller->MinFx(), -80);
  EXPECT_EQ(controller->MinTz(), -4);
  // Reads the same peaks again as binary records; the results must not depend on the format.
  controller->DataMode(1);
  controller->ReadPeakData();
  EXPECT_EQ(controller->MaxFx(), 120);
  EXPECT_EQ(controller->MinTz(), -4);

  controller->Bias();
  EXPECT_EQ(controller->Fx(true), 0);
  controller->UnBias();
  EXPECT_EQ(controller->Fx(true), -80);

  controller->SendCommand("TC2, TOOL, 0, 0, 0, 0, 0, 1800");
  controller->ActiveFrame(2);
  EXPECT_EQ(controller->FrameName(), "TOOL");
  EXPECT_EQ(controller->Fx(true), 80);  // turned half way round Z
  // Frame 2 is the active one here, so deleting it must also bring the controller back to frame 0.
  controller->DeleteToolFrame(2);
  EXPECT_EQ(model->State().run.activeFrame, 0);
}

TEST_F(ControllerAgainstSimTest, RefusalsBecomeErrorsInBothForms) {
  Open("");
  // A refusal's number is 2470 plus the controller's own code, so E101 gives 2571. The text must
  // be the same in both data modes, and the error must leave the binary mode in place.
  EXPECT_EQ(ErrorNumber([&] { controller->SendCommand("XY"); }), 2470u + 101);
  EXPECT_EQ(lastError, "Error Message From Controller: E101 Unknown command\r\n>");
  controller->DataMode(1);
  EXPECT_EQ(ErrorNumber([&] { controller->SendCommand("XY"); }), 2470u + 101);
  EXPECT_EQ(lastError, "Error Message From Controller: E101 Unknown command\r\n>");
  EXPECT_EQ(controller->DataMode(), 1);
}

TEST_F(ControllerAgainstSimTest, MonitorReportsBecomeErrors) {
  Open("monitor=fz>300");
  controller->SensorMonitoring(true);
  // The default load gives 400 counts on Fz, above the limit of 300, so the condition holds as
  // soon as monitoring is on. The pause lets the report arrive before the next command, which then
  // raises it: 2470 + 110 = 2580. Unlike a refusal, its text has no prefix and no trailing prompt.
  clock->Pause(0.2);
  EXPECT_EQ(ErrorNumber([&] { controller->SendCommand("SB"); }), 2470u + 110);
  EXPECT_EQ(lastError, "E110 Monitor condition 0: FZ>300");
  controller->SensorMonitoring(false);
  clock->Pause(0.2);
  controller->SendCommand("SB");
  controller->EraseAllMonitorConditions();
  EXPECT_TRUE(model->State().run.conditions.empty());
}

TEST_F(ControllerAgainstSimTest, MonitoringOnAtStartUpIsTurnedBackOn) {
  // The condition already holds under the default load, so opening has to succeed despite it and
  // still leave monitoring on.
  Open("monitoring,monitor=fz>300");
  EXPECT_TRUE(model->State().run.monitoring);
}

TEST_F(ControllerAgainstSimTest, NvramCorruptionWithoutRestoringFails) {
  // Has to precede Open, because the reset that meets the corrupt memory runs inside OpenPort.
  controller->RestoreMemory(false);
  EXPECT_EQ(ErrorNumber([&] { Open("nvram-corrupt"); }), 2484u);
}

TEST_F(ControllerAgainstSimTest, CorruptMicrocodeWithoutAFileFails) {
  EXPECT_EQ(ErrorNumber([&] { Open("microcode-corrupt"); }), 2482u);
}

TEST_F(ControllerAgainstSimTest, SwitchedOffControllerDoesNotRespond) {
  EXPECT_EQ(ErrorNumber([&] { Open("off"); }), 2477u);
  EXPECT_EQ(lastError, "Controller is off or is not responding");
}

TEST_F(ControllerAgainstSimTest, UnknownOptionDoesNotOpen) {
  // Calls OpenPort directly, as no model is wanted. The error is the bare 2470, with no controller
  // code added.
  EXPECT_EQ(ErrorNumber([&] { controller->OpenPort("sim:colour=blue"); }), 2470u);
}

}  // namespace
}  // namespace brellix::sim
