// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Long writes stopped halfway, against the simulated controller in process on the virtual
// clock: by the host's request (Controller::Interrupt, asked from the user interface's Yield as
// a Stop button or Ctrl-C would), and by a host that vanished (killed, unplugged) and left the
// controller as it was. Each leaves a controller that the documented way brings back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "CalFiles.h"
#include "ControllerFixture.h"
#include "ScriptedUserInterface.h"
#include "automation/Error.h"
#include "brellix/Controller.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/Port.h"
#include "brellix/VirtualClock.h"
#include "sim/SimBackend.h"

namespace brellix::testing {
namespace {

// What a host that is killed, or whose cable is pulled, does at that moment: nothing more.
struct HostGone {};

// The microcode file a repair would be given; a repair that ran would show its boxes.
const std::string kRepairFile = "/brellix-test/good.mot";

class InterruptedWrites : public ::testing::Test {
 protected:
  InterruptedWrites() : clock(std::make_shared<VirtualClock>(1.0)) { sim::RegisterSimBackend(); }

  // A controller on "sim:options", restarted; the simulated controller stays for later hosts.
  Controller& Open(const std::string& options) {
    ui = std::make_shared<ScriptedUserInterface>();
    controller = std::make_unique<Controller>(std::make_unique<Port>(clock), clock, ui);
    controller->OpenPort("sim:" + options);
    model = sim::LastSimModel();
    return *controller;
  }

  // Another program on the same controller, as found after the one before ended however it
  // ended: opened without the restart, which the caller runs. Questions are answered Yes and a
  // repair asks for `repairFile`, so that a repair that should not run would run.
  Controller& NextHost(const std::string& repairFile = "") {
    controller.reset();
    ui = std::make_shared<ScriptedUserInterface>();
    ui->AnswerNext(MessageAnswer::Yes);
    if (!repairFile.empty()) ui->ChooseNext(repairFile);
    sim::ServeOnNextOpen(model);
    controller = std::make_unique<Controller>(std::make_unique<Port>(clock), clock, ui);
    controller->ResetOnOpen(false);
    controller->OpenPort("sim:");
    return *controller;
  }

  // Asks the controller to stop at the `occurrence`-th Yield under the progress label `label`.
  void InterruptAt(const std::string& label, int occurrence) {
    ui->AtYield(label, occurrence, [this] { controller->Interrupt(); });
  }
  // The host vanishes there instead.
  void GoneAt(const std::string& label, int occurrence) {
    ui->AtYield(label, occurrence, [] { throw HostGone{}; });
  }

  std::vector<std::string> BoxTitles() const {
    std::vector<std::string> titles;
    for (const auto& box : ui->Boxes()) titles.push_back(box.title);
    return titles;
  }

  // The controller is at its command lines: neither in its memory editor nor in download mode,
  // where the line "TF" would be keystrokes or bytes of a matrix.
  void ExpectCommandLines(const std::string& where) {
    EXPECT_NO_THROW(controller->SendCommand("TF")) << where;
  }

  std::shared_ptr<VirtualClock> clock;
  std::shared_ptr<ScriptedUserInterface> ui;
  std::unique_ptr<Controller> controller;
  std::shared_ptr<sim::ControllerModel> model;
  CalFiles files;
};

TEST_F(InterruptedWrites, AStoreOnAnOlderControllerStopsBetweenBytesAndLeavesTheEditor) {
  // Counts with a fraction: their first bytes differ from the controller's whole counts, so
  // that a record stopped after them is found incomplete.
  TestCalFile values;
  values.serialNumber = "FT7001";
  values.countsPerForce = 175.3;
  values.countsPerTorque = 3250.7;
  const std::string file = files.Write(values);
  // Where the request comes: after byte `bytes` of the 37, under the label that byte shows.
  const struct {
    std::string label;
    int occurrence;
    int bytes;
  } cases[] = {
      {"Storing Counts Per Force", 1, 1},
      {"Storing Serial Number", 2, 18},
      {"Storing Checksum", 5, 36},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("after byte " + std::to_string(c.bytes));
    Controller& first = Open("firmware=5.20");
    first.SensorMonitoring(true);
    InterruptAt(c.label, c.occurrence);
    auto e = ErrorOf([&] { first.SetCalvex(file); });
    EXPECT_EQ(e.Number(), errc::kInterrupted);
    EXPECT_EQ(e.Description(), "The operation was interrupted");
    EXPECT_EQ(e.Detail(),
              "the store of the calibration information of tool frame 0 stopped "
              "after byte " +
                  std::to_string(c.bytes) +
                  " of its 37 and left the memory editor: the information is "
                  "incomplete, and every restart reports it missing until it is "
                  "stored again");
    ExpectCommandLines("after the store stopped");
    EXPECT_TRUE(model->State().run.monitoring) << "monitoring is back as it was";

    // The restart reads the incomplete record; the store of the file brings it back.
    Controller& next = NextHost();
    EXPECT_EQ(ErrorOf([&] { next.Reset(); }).Number(), errc::kCalibrationInfo);
    next.SetCalvex(file);
    next.Reset();
    EXPECT_EQ(next.SerialNumber(), "FT7001");
    EXPECT_EQ(next.CountsPerForce(), 175.3);
    EXPECT_EQ(next.CountsPerTorque(), 3250.7);
  }
}

TEST_F(InterruptedWrites, ARequestAfterTheLastByteStopsTheNextWriteBeforeItSendsAnything) {
  Controller& c = Open("firmware=5.20");
  InterruptAt("Storing Checksum", 6);  // the 37th byte: the record is whole
  c.SetCalibrationInfo("lbf", "in", 200, 4000, "FT0042");
  EXPECT_EQ(c.SerialNumber(), "FT0042");
  const std::uint8_t checksum = model->State().permanent.frames[0].calInfo[36];
  auto e = ErrorOf([&] { c.SetCalibrationInfo("N", "m", 10, 20, "FT9999"); });
  EXPECT_EQ(e.Number(), errc::kInterrupted);
  EXPECT_EQ(e.Detail(),
            "the store of the calibration information of tool frame 0 stopped "
            "before it sent anything: the controller holds the information it held");
  EXPECT_EQ(model->State().permanent.frames[0].calInfo[36], checksum);
  c.SetCalibrationInfo("N", "m", 10, 20, "FT9999");  // the request was taken once
  EXPECT_EQ(c.SerialNumber(), "FT9999");
}

TEST_F(InterruptedWrites, AStoreOnANewerControllerStopsOnlyBeforeItsOneLine) {
  Controller& c = Open("firmware=6.01");
  const double before = c.CountsPerForce();
  c.Interrupt();
  auto e = ErrorOf([&] { c.SetCalibrationInfo("lbf", "in", 200, 4000, "FT0042"); });
  EXPECT_EQ(e.Number(), errc::kInterrupted);
  c.Reset();
  EXPECT_EQ(c.CountsPerForce(), before);
}

TEST_F(InterruptedWrites, AStoreWhoseHostVanishedIsStoredAgainAfterTheRestartThatMissesIt) {
  // What a C++ host does after a kill left the information incomplete: the restart raises 2481
  // and still tells the generation, and the store puts the information back.
  TestCalFile values;
  values.serialNumber = "FT7001";
  values.countsPerForce = 175.3;
  const std::string file = files.Write(values);
  Controller& first = Open("firmware=5.20");
  GoneAt("Storing Serial Number", 1);
  EXPECT_THROW(first.SetCalvex(file), HostGone);
  Controller& next = NextHost();
  auto e = ErrorOf([&] { next.Reset(); });
  ASSERT_EQ(e.Number(), errc::kCalibrationInfo);
  EXPECT_EQ(next.FirmwareVersion(), 5.2) << "the restart told the generation all the same";
  next.SetCalvex(file);
  next.Reset();
  EXPECT_EQ(next.SerialNumber(), "FT7001");
}

TEST_F(InterruptedWrites, ADownloadStopsAtAStepAndNeverInDownloadMode) {
  TestCalFile values;
  values.serialNumber = "FT5005";
  values.defaultResolution = 16;
  const std::string file = files.Write(values);
  const struct {
    std::string options;
    std::string label;
    int occurrence;
    std::string state;  // how the detail goes on after "the calibration download "
  } cases[] = {
      {"firmware=6.01", "Downloading Matrix(2,5)", 1,
       "stopped at its step \"Downloading Matrix(2,5)\" and left the controller's download "
       "mode: its calibration is incomplete until a download runs to its end"},
      {"firmware=5.20", "Downloading Matrix(7,3)", 1,
       "stopped at its step \"Downloading Matrix(7,3)\" and left the controller's download "
       "mode: its calibration is incomplete until a download runs to its end"},
      {"firmware=6.01", "Setting Scale", 2,
       "stopped at its step \"Setting Scale\": the controller holds part of the new "
       "calibration, which is incomplete until a download runs to its end"},
      {"firmware=5.20", "Storing bias value 3", 1,
       "stopped at its step \"Storing bias value 3\": the controller holds part of the new "
       "calibration, which is incomplete until a download runs to its end"},
      {"firmware=5.20", "Storing Force Units", 1,
       "had sent the matrix and its settings, then the store of the calibration information "
       "of tool frame 0 stopped after byte 23 of its 37 and left the memory editor: the "
       "information is incomplete, and every restart reports it missing until it is stored "
       "again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options + ", at " + c.label);
    Controller& first = Open(c.options);
    InterruptAt(c.label, c.occurrence);
    auto e = ErrorOf([&] { first.DownloadMatrix(file); });
    EXPECT_EQ(e.Number(), errc::kInterrupted);
    EXPECT_EQ(e.Detail(), "the calibration download " + c.state);
    EXPECT_TRUE(first.LastCalibrationResult().transferFailed || c.state.starts_with("had sent"));
    ExpectCommandLines("after the download stopped");
    EXPECT_TRUE(BoxTitles().empty()) << BoxTitles()[0];

    // The next program's restart finds a controller that runs, and repairs nothing, though
    // it would be given a microcode file and a Yes.
    Controller& next = NextHost(kRepairFile);
    try {
      next.Reset();
    } catch (const automation::Error& missing) {
      EXPECT_EQ(missing.Number(), errc::kCalibrationInfo) << missing.Description();
    }
    EXPECT_FALSE(model->State().bootLoader);
    EXPECT_TRUE(BoxTitles().empty()) << BoxTitles()[0];
    // The download run again puts the whole calibration in.
    next.DownloadMatrix(file);
    EXPECT_TRUE(next.LastCalibrationResult().Succeeded())
        << next.LastCalibrationResult().firstMismatch;
    EXPECT_EQ(next.SerialNumber(), "FT5005");
  }
}

TEST_F(InterruptedWrites, ADownloadWhoseHostVanishedMidMatrixIsNoCaseForAMicrocodeRepair) {
  TestCalFile values;
  const std::string file = files.Write(values);
  // Vanished while the controller waits for the next byte, and while it waits for the
  // acknowledgement of one (the host gone between the echo and its ACK).
  const struct {
    std::string options;
    bool betweenEchoAndAck;
  } cases[] = {{"firmware=6.01", false}, {"firmware=5.20", false}, {"firmware=6.01", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options + (c.betweenEchoAndAck ? ", a byte unacknowledged" : ""));
    Controller& first = Open(c.options);
    GoneAt("Downloading Matrix(3,1)", 1);
    EXPECT_THROW(first.DownloadMatrix(file), HostGone);
    // The controller still takes bytes: the next one it gets is the reset character.
    if (c.betweenEchoAndAck) first.Port().WriteByte(0x01);

    Controller& next = NextHost(kRepairFile);
    try {
      next.Reset();
    } catch (const automation::Error& missing) {
      EXPECT_EQ(missing.Number(), errc::kCalibrationInfo) << missing.Description();
    }
    EXPECT_GT(next.FirmwareVersion(), 5.0);
    EXPECT_FALSE(model->State().bootLoader);
    EXPECT_TRUE(BoxTitles().empty()) << "no microcode repair: " << BoxTitles()[0];
    next.DownloadMatrix(file);
    EXPECT_TRUE(next.LastCalibrationResult().Succeeded());
  }
}

TEST_F(InterruptedWrites, AVerificationStopsAfterADumpAndPutsTheSettingsBack) {
  TestCalFile values;
  const std::string file = files.Write(values);
  Controller& c = Open("firmware=6.01");
  c.DownloadMatrix(file);
  ASSERT_TRUE(c.LastCalibrationResult().Succeeded());
  c.lfEnabled(false);
  c.DataMode(1);
  // The verification shows no step labels: the label stays the download's last, the empty one.
  InterruptAt("", 2);
  auto e = ErrorOf([&] { c.VerifyCalibration(file); });
  EXPECT_EQ(e.Number(), errc::kInterrupted);
  EXPECT_EQ(e.Detail(),
            "the verification stopped after its dump \"dg\"; it only reads, so the "
            "controller holds what it held");
  EXPECT_FALSE(model->State().run.lineFeeds);
  EXPECT_TRUE(model->State().binary);
  EXPECT_EQ(c.DataMode(), 1);
  EXPECT_TRUE(c.VerifyCalibration(file));
}

}  // namespace
}  // namespace brellix::testing
