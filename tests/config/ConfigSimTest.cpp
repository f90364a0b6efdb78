// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The configuration members against the simulated controller, on the virtual clock: whole
// resets and repairs, settings read back from the controller, and monitoring floods.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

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

// Runs a Controller against the simulated controller through one Port that outlives it, with
// everything on the same virtual clock. A test calls Open first, then drives the members and
// checks the outcome from two sides: in the simulator's own state through Sim(), or by asking
// again through a Second() Controller that has cached nothing. Questions to the user go to a
// scripted interface that records them, and wire shows the raw bytes written.
class ConfigSim : public ::testing::Test {
 protected:
  ConfigSim()
      : clock(std::make_shared<VirtualClock>(5.0)),
        ui(std::make_shared<ScriptedUserInterface>()),
        device(clock) {
    // The backend has to be registered before a port name starting with "sim:" is opened.
    sim::RegisterSimBackend();
    auto owned = std::make_unique<SharedPort>(device, true);
    // Taken before the move, since owned is empty afterwards. The pointer belongs to the first
    // Controller's port, so it must not be used once a test has replaced controller.
    wire = owned.get();
    controller = std::make_unique<Controller>(std::move(owned), clock, ui);
  }

  // Opens "sim:options", with the reset unless told otherwise.
  void Open(const std::string& options, bool reset = true) {
    // The choice has to be made first, because OpenPort acts on it.
    controller->ResetOnOpen(reset);
    controller->OpenPort("sim:" + options);
  }
  // Dereferences the last model directly, so it is only for use after a port has been opened.
  const sim::ControllerState& Sim() const { return sim::LastSimModel()->State(); }

  // Another Controller on the same line: everything it reads comes from the controller.
  std::unique_ptr<Controller> Second() {
    auto c = std::make_unique<Controller>(std::make_unique<SharedPort>(device, false), clock, ui);
    // Without this, opening would reset the controller and disturb the very settings the test
    // wants to read back.
    c->ResetOnOpen(false);
    c->OpenPort("sim:");
    return c;
  }

  // The order matters: device is built from clock, and controller comes last so that it is
  // destroyed before the Port its SharedPort was built on.
  std::shared_ptr<VirtualClock> clock;
  std::shared_ptr<ScriptedUserInterface> ui;
  Port device;
  SharedPort* wire = nullptr;
  std::unique_ptr<Controller> controller;
};

// Reads a double out of eight stored calibration bytes, least significant first. Byte i lands in
// bits 8i to 8i+7, so the shifts give the same result whatever the byte order of the host. Offset
// 0 takes bytes 0 to 7, offset 8 takes bytes 8 to 15.
double CountsOf(const sim::ControllerState& s, int frame, std::size_t offset) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    bits |= std::uint64_t{s.run.frames[static_cast<std::size_t>(frame)].calInfo[offset + i]}
            << (8 * i);
  }
  double value;
  // Copies the bit pattern; a plain conversion would turn the integer's numeric value into a
  // double instead.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST_F(ConfigSim, OpeningResetsAndLearnsTheControllerOfEitherGeneration) {
  struct Case {
    std::string options;
    double firmware;
    std::int16_t controllerVersion;
    std::int16_t dataMode;
    std::string startup;
  };
  // Controller version 1 is expected only with the loaded option: firmware 6.01 by itself still
  // gives 0. Data mode 1 comes from the CDB in the start-up buffer, while CDE or an empty buffer
  // leaves 0.
  const Case cases[] = {
      {"firmware=5.20,startup=\"CDE;CV7\"", 5.2, 0, 0, "CDE;CV7"},
      {"firmware=6.01,loaded,startup=\"CDB;CV3F\"", 6.01, 1, 1, "CDB;CV3F"},
      {"firmware=6.01", 6.01, 0, 0, ""},
  };
  for (const auto& c : cases) {
    // A new Controller for each case keeps values cached in the previous one from satisfying the
    // checks. The new one is built before the old one is destroyed, so both briefly share device.
    controller =
        std::make_unique<Controller>(std::make_unique<SharedPort>(device, true), clock, ui);
    Open(c.options);
    EXPECT_EQ(controller->FirmwareVersion(), c.firmware) << c.options;
    EXPECT_EQ(controller->ControllerVersion(), c.controllerVersion) << c.options;
    EXPECT_EQ(controller->DataMode(), c.dataMode) << c.options;
    EXPECT_EQ(controller->StartUpBuffer(), c.startup) << c.options;
    // CV7 is binary 111 and enables the first three axes, FZ among them but not TZ. CV3F is 111111
    // and reaches TZ, and with no buffer TZ is enabled as well.
    EXPECT_EQ(controller->IsEnabled("TZ"), c.startup != "CDE;CV7") << c.options;
    EXPECT_EQ(controller->IsEnabled("FZ"), true) << c.options;

    // The calibration information of frame 0 is known and matches what the controller holds.
    const auto& frame = Sim().run.frames[0];
    // With controller version 1 the stored counts are reported 16 times as large: 100 reads as
    // 1600. Multiplying by a power of two is exact in binary, so the comparison can ask for
    // equality.
    const double scale = c.controllerVersion == 1 ? 16 : 1;
    EXPECT_EQ(controller->CountsPerForce(), CountsOf(Sim(), 0, 0) * scale) << c.options;
    EXPECT_EQ(controller->CountsPerTorque(), CountsOf(Sim(), 0, 8) * scale) << c.options;
    EXPECT_EQ(controller->MaxForce(), frame.calibration.frated) << c.options;
    EXPECT_EQ(controller->MaxTorque(), frame.calibration.trated) << c.options;
    EXPECT_EQ(controller->SerialNumber(), frame.calibration.serial) << c.options;
    EXPECT_EQ(controller->ForceUnits(), "N");
    EXPECT_EQ(controller->TorqueUnits(), "N-m");
    EXPECT_EQ(controller->DistanceUnits(), "m");
    EXPECT_FALSE(Sim().run.monitoring) << "monitoring is left as it was: off";
    EXPECT_TRUE(ui->Events().empty());
  }
}

TEST_F(ConfigSim, EachSettingIsReadBackFromTheController) {
  Open("");
  controller->TempComp(true);
  controller->CollectPeaks(true);
  controller->SampleFrequency(500);
  controller->SensorAveraging(4);
  controller->FilterClock(3);
  controller->StartUpBuffer("CDE;CV3F");
  // Defines frame 1, with the name checked below, before the next line makes it active.
  controller->SendCommand("TC1, TOOL1, 0, 0, 100, 0, 0, 0");
  controller->ActiveFrame(1);
  // No monitor condition is defined, so monitoring produces no reports that could mix with the
  // answers the second Controller waits for.
  controller->SensorMonitoring(true);

  auto second = Second();
  EXPECT_TRUE(second->TempComp());
  EXPECT_TRUE(second->CollectPeaks());
  EXPECT_EQ(second->SampleFrequency(), 500);
  EXPECT_EQ(second->SensorAveraging(), 4);
  EXPECT_EQ(second->FilterClock(), 3);
  EXPECT_EQ(second->StartUpBuffer(), "CDE;CV3F");
  EXPECT_EQ(second->ActiveFrame(), 1);
  EXPECT_EQ(second->FrameName(), "TOOL1");
  EXPECT_TRUE(second->SensorMonitoring());

  // Switching back and deleting the frame reach the controller too.
  controller->SensorMonitoring(false);
  controller->TempComp(false);
  controller->SensorAveraging(0);
  // Frame 0 is made active first, so that the frame being deleted is not the one in use.
  controller->ActiveFrame(0);
  controller->DeleteToolFrame(1);
  auto third = Second();
  EXPECT_FALSE(third->SensorMonitoring());
  EXPECT_FALSE(third->TempComp());
  EXPECT_EQ(third->SensorAveraging(), 0);
  EXPECT_EQ(third->ActiveFrame(), 0);
  EXPECT_FALSE(Sim().run.frames[1].defined);
}

TEST_F(ConfigSim, RunMemoryIsStoredAndThePermanentOneLoaded) {
  Open("");
  controller->TempComp(true);
  controller->StoreRunMemory();
  // Changes run memory only. The permanent copy still holds the true stored a line earlier, and
  // that is what loading brings back.
  controller->TempComp(false);
  EXPECT_FALSE(Second()->TempComp());
  controller->LoadPermanentMemory();
  EXPECT_TRUE(Second()->TempComp());
  EXPECT_TRUE(Sim().permanent.tempComp);
}

TEST_F(ConfigSim, SettingsReadInBinaryRecordsToo) {
  Open("");
  // 1234 is 04D2 in hexadecimal, so both bytes of the binary answer count and reading them in the
  // wrong order would show.
  controller->SampleFrequency(1234);
  controller->FilterClock(7);
  controller->SensorAveraging(16);
  controller->DataMode(1);
  auto second = Second();
  // Each Controller keeps its own data mode, and this one was opened without a reset, so it is
  // switched to binary separately.
  second->DataMode(1);
  EXPECT_EQ(second->SampleFrequency(), 1234);
  EXPECT_EQ(second->FilterClock(), 7);
  EXPECT_EQ(second->SensorAveraging(), 16);
  EXPECT_EQ(second->ActiveFrame(), 0);
}

TEST_F(ConfigSim, AMonitorFloodIsSwitchedOff) {
  // Opened without the reset, so that monitoring is still running and unread reports are waiting
  // when it is switched off.
  Open("monitoring,monitor=fz>0", false);
  clock->Advance(0.5);  // reports pile up
  // Without waiting input the rest would pass without ever having met a flood.
  ASSERT_GT(device.InputCount(), 0);
  controller->SensorMonitoring(false);
  EXPECT_FALSE(Sim().run.monitoring);
  // The line is quiet again: a plain query goes through.
  EXPECT_FALSE(controller->TempComp());
  // Another second without input shows that the reports have stopped at the source, not merely
  // been discarded.
  clock->Advance(1.0);
  EXPECT_EQ(device.InputCount(), 0);
}

TEST_F(ConfigSim, MonitorConditionsAreErased) {
  Open("monitor=fz>0,monitor=fx<-5000");
  ASSERT_EQ(Sim().run.conditions.size(), 2u);
  controller->EraseAllMonitorConditions();
  EXPECT_TRUE(Sim().run.conditions.empty());
  // Monitoring has to be on for the silence to mean anything: with it off, a condition that
  // survived would not report either.
  controller->SensorMonitoring(true);
  clock->Advance(1.0);
  EXPECT_EQ(device.InputCount(), 0) << "nothing left to report";
}

TEST_F(ConfigSim, AStartupErrorReportTurnsMonitoringBackOn) {
  Open("monitoring,monitor=fz>0");
  // The command is looked for in the written bytes because the final state alone cannot tell
  // monitoring switched back on from monitoring never touched.
  EXPECT_NE(wire->Written().find("SM1\r"), std::string::npos);
  EXPECT_TRUE(Sim().run.monitoring);
  EXPECT_EQ(controller->SerialNumber(), Sim().run.frames[0].calibration.serial);
  // The start-up buffer that turns monitoring off keeps it off.
  controller = std::make_unique<Controller>(std::make_unique<SharedPort>(device, true), clock, ui);
  Open("monitoring,monitor=fz>0,startup=SM0");
  EXPECT_FALSE(Sim().run.monitoring);
}

TEST_F(ConfigSim, CorruptedMemoryWithoutRestoreIsAnError) {
  controller->RestoreMemory(false);
  // With RestoreMemory off the corruption is raised as an error instead of being put to the user,
  // and the port stays open behind it.
  EXPECT_EQ(ErrorOf([&] { Open("nvram-corrupt"); }).Number(), errc::kNvramCorrupted);
  EXPECT_TRUE(controller->IsPortOpen());
  EXPECT_TRUE(ui->Events().empty());
}

TEST_F(ConfigSim, CorruptedMemoryIsAcknowledgedAndADownloadOffered) {
  Open("firmware=6.01,nvram-corrupt");
  auto boxes = ui->Boxes();
  // ASSERT, because the lines below index both boxes and would run past the end if one were
  // missing.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "NVRAM Corrupted");
  EXPECT_EQ(boxes[1].title, "Choose Download Method");
  // Two bytes: the hexadecimal escape ends at Y, which is not a hexadecimal digit.
  EXPECT_EQ(wire->Written().substr(0, 2), "\x17Y") << "the controller's question is answered";
  ASSERT_EQ(ui->Events().back().kind, "open");
  EXPECT_EQ(ui->Events().back().title, "Download Calibration");
  // No file chosen: the reset went on with the controller's reinitialised memory.
  EXPECT_FALSE(Sim().permanent.nvramCorrupt);
  // The empty serial number is returned without an error here, whereas firmware 5.20 with the same
  // corruption fails with kCalibrationInfo while opening.
  EXPECT_EQ(controller->SerialNumber(), "");
}

TEST_F(ConfigSim, AUserInterfaceHandedOverTakesTheQuestionsOfLaterMembers) {
  // Opening without the reset asks nothing yet, so the first question comes from Reset(), after
  // the new interface has been handed over.
  Open("firmware=6.01,nvram-corrupt", false);
  auto later = std::make_shared<ScriptedUserInterface>();
  controller->Ui(later);
  controller->Reset();
  EXPECT_TRUE(ui->Events().empty());
  ASSERT_EQ(later->Boxes().size(), 2u);
  EXPECT_EQ(later->Boxes()[0].title, "NVRAM Corrupted");
  EXPECT_EQ(&controller->Ui(), later.get());
  // Nothing given: the headless user interface, not a missing one.
  controller->Ui(nullptr);
  EXPECT_NE(&controller->Ui(), later.get());
  EXPECT_EQ(controller->Ui().MessageBox("", "", MessageButtons::YesNo, MessageIcon::None),
            MessageAnswer::No);
}

TEST_F(ConfigSim, CorruptedMemoryOfTheOlderGenerationLeavesNoCalibrationInformation) {
  auto e = ErrorOf([&] { Open("firmware=5.20,nvram-corrupt"); });
  EXPECT_EQ(e.Number(), errc::kCalibrationInfo);
  EXPECT_EQ(e.Description(),
            "The calibration information for the transducer at tool frame 0 (BASE) could not be "
            "found.  Please specify the dat file containing this information.");
  EXPECT_EQ(ui->Boxes().size(), 1u);
}

TEST_F(ConfigSim, CorruptMicrocodeWithoutAFileQuits) {
  auto e = ErrorOf([&] { Open("microcode-corrupt"); });
  EXPECT_EQ(e.Number(), errc::kMicrocodeCorrupt);
  auto boxes = ui->Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Microcode Corrupt!");
  EXPECT_EQ(boxes[1].title, "Quitting");
}

// A controller that ends its "TF" line with the sixth value, and one that puts a comma after it:
// the transform reads the same from both.
TEST_F(ConfigSim, TheToolFrameTransformReadsFromEitherLayoutOfItsReply) {
  for (const char* options : {"", "tf-no-comma"}) {
    SCOPED_TRACE(options);
    Open(options);
    controller->CreateToolTransform(2, "TOOL", 0.01, -0.02, 0.06, 90, -45, 0.5);
    controller->ActiveFrame(2);
    std::array<double, 6> data{};
    controller->ToolFrameData(data);
    // Six values that differ in size or sign, so an exchanged position or a lost minus shows. The
    // last one, 0.5, is the value whose ending differs between the two layouts.
    const std::array<double, 6> expected{0.01, -0.02, 0.06, 90, -45, 0.5};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(data[i], expected[i], 1e-12) << i;
    EXPECT_EQ(controller->FrameName(), "TOOL");
  }
}

// The information line refused while a frame is created: the controller is on the frame the
// object believes active, and reports in it.
TEST_F(ConfigSim, ARefusedInformationLineLeavesTheControllerOnTheActiveFrame) {
  Open("refuse=DX FC");
  EXPECT_EQ(
      ErrorOf([&] { controller->CreateToolTransform(2, "TOOL", 0, 0, 0.06, 0, 0, 0); }).Number(),
      errc::FromController(102));
  // Both sides are checked, since an object that believes in frame 0 proves nothing about the
  // frame the controller is really on.
  EXPECT_EQ(Sim().run.activeFrame, 0);
  EXPECT_EQ(controller->ActiveFrame(), Sim().run.activeFrame);
}

TEST_F(ConfigSim, ASilentControllerIsReported) {
  auto e = ErrorOf([&] { Open("off"); });
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  EXPECT_EQ(e.Description(), "Controller is off or is not responding");
  // The members that talk to the port directly give up too.
  EXPECT_EQ(ErrorOf([&] { controller->EraseAllMonitorConditions(); }).Number(),
            errc::kNotResponding);
  // This text differs from the one raised on opening: no second "is", and a full stop at the end.
  // Both are compared to the letter, so they cannot be merged without changing the tests.
  EXPECT_EQ(ErrorOf([&] { controller->SerialNumber(); }).Description(),
            "Controller is off or not responding.");
  controller->SensorMonitoring(false);  // never raises
}

}  // namespace
}  // namespace brellix::testing
