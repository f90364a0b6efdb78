// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Downloads and verifications against the simulated controller, in process and on the virtual
// clock: whole flows on both firmware generations, the simulator's download faults, and the
// NVRAM repair that downloads the file the user chooses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "CalFiles.h"
#include "ControllerFixture.h"
#include "ScriptedUserInterface.h"
#include "automation/Error.h"
#include "brellix/Controller.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/Port.h"
#include "brellix/TraceSink.h"
#include "brellix/TracingPort.h"
#include "brellix/UnlockCode.h"
#include "brellix/VirtualClock.h"
#include "link/ControllerImpl.h"
#include "link/ReplyText.h"
#include "sim/SimBackend.h"

namespace brellix::testing {
namespace {

// Holds one controller object on the simulator, with the clock, the user interface and the
// simulator's state in reach of the test. Tests that loop over cases put a new ui and controller
// into these members but keep the clock, so virtual time runs on from case to case and only
// differences between two readings of it mean anything.
class DownloadAgainstSim : public ::testing::Test {
 protected:
  DownloadAgainstSim()
      : clock(std::make_shared<VirtualClock>(1.0)), ui(std::make_shared<ScriptedUserInterface>()) {
    // Registered before any port is opened, because Open uses a "sim:" name. Port and Controller
    // are given the same clock, so that waits on the line and the controller's own timing are
    // measured on one time.
    sim::RegisterSimBackend();
    controller = std::make_unique<Controller>(std::make_unique<Port>(clock), clock, ui);
  }

  // Opens "sim:options" with the restart that tells the generation.
  void Open(const std::string& options) {
    controller->OpenPort("sim:" + options);
    // LastSimModel goes by the latest open, so the model is fetched again after each one. A
    // pointer kept from before would show the state of the earlier simulator.
    model = sim::LastSimModel();
  }

  const sim::ControllerState& Sim() const { return model->State(); }
  // Reads the working state. What "RS" saved is in `permanent`, so a check that a value was stored
  // for good has to look there, as the first test does for the scale.
  const sim::FrameCalibration& SimFrame(int frame) const {
    return Sim().run.frames[static_cast<std::size_t>(frame)].calibration;
  }

  // Gives one "title: text" string per box in the order shown, so that a test can compare a whole
  // sequence at once. It reads the fixture's ui: boxes shown on another interface object, such as
  // the timed one below, are not in it.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : ui->Boxes()) texts.push_back(box.title + ": " + box.text);
    return texts;
  }

  // The integer matrix the file scales to, as the controller holds it after a "DT" download.
  static std::int16_t Scaled(const TestCalFile& values, int row, int col, int scale) {
    // nearbyint rounds to the nearest whole number, ties to even in the default rounding mode:
    // entry (2,2) is 1.641 x 8192 = 13443.07 and gives 13443. The rounded product must fit 16 bits
    // before the cast, so the scale has to suit the entry.
    return static_cast<std::int16_t>(std::nearbyint(values.matrix[row][col] * scale));
  }

  std::shared_ptr<VirtualClock> clock;
  std::shared_ptr<ScriptedUserInterface> ui;
  std::unique_ptr<Controller> controller;
  std::shared_ptr<sim::ControllerModel> model;
  CalFiles files;
};

// Each case downloads, looks into the simulator, reads the values back through the controller's
// members and then verifies once more. Single precision takes both a 6.01 controller and a file
// with resolution 16; when either is missing, the matrix goes out as integers and the download
// still has to verify.
TEST_F(DownloadAgainstSim, DownloadThenVerifyPassesOnBothGenerations) {
  struct Case {
    std::string options;
    std::int16_t resolution;
    bool floating;  // the matrix went out in single precision ("DF")
  };
  const Case cases[] = {
      {"firmware=5.20", 12, false},
      {"firmware=5.20", 16, false},  // an older controller takes only "DT"
      {"firmware=6.01", 12, false},
      {"firmware=6.01", 16, true},
      {"firmware=6.01,loaded", 16, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options + ", resolution " + std::to_string(c.resolution));
    // A new ui starts with no boxes, so the check for none is not upset by an earlier case. The
    // controller is rebuilt with it because it gets its ui at construction.
    ui = std::make_shared<ScriptedUserInterface>();
    controller = std::make_unique<Controller>(std::make_unique<Port>(clock), clock, ui);
    Open(c.options);
    TestCalFile values;
    values.defaultResolution = c.resolution;
    const std::string file = files.Write(values);

    controller->DownloadMatrix(file);
    const CalibrationResult& outcome = controller->LastCalibrationResult();
    EXPECT_FALSE(outcome.transferFailed) << outcome.transferLog;
    EXPECT_TRUE(outcome.verified) << outcome.firstMismatch;
    EXPECT_EQ(outcome.firstMismatch, "");
    EXPECT_EQ(outcome.transferLog, "");
    // The text after << is evaluated only when the expectation fails, so BoxTexts()[0] is not
    // reached while the list is empty.
    EXPECT_TRUE(ui->Boxes().empty()) << BoxTexts()[0];

    const sim::FrameCalibration& cal = SimFrame(0);
    EXPECT_EQ(cal.floatEncoding, c.floating);
    EXPECT_EQ(Sim().permanent.matrix16, c.floating) << "the restart tells the matrix kind";
    EXPECT_EQ(controller->ControllerVersion(), c.floating ? 1 : 0);
    EXPECT_EQ(cal.fscalar, 8192);
    EXPECT_EQ(cal.fcounts, 40);
    EXPECT_EQ(cal.tcounts, 1000);
    EXPECT_EQ(cal.btemp, 2070);
    EXPECT_EQ(cal.biasSlope[3], 12);
    // The file has a single gain slope, 10, while the simulator keeps one per entry. Looking at
    // the last entry shows that the value was spread over all the way to the end.
    EXPECT_EQ(cal.gainSlope[5], 10);
    EXPECT_EQ(Sim().run.gaugeCount, 6);
    if (c.floating) {
      EXPECT_FLOAT_EQ(cal.floatMatrix[2][2], 1.641f);
    } else {
      EXPECT_EQ(cal.matrix[2][2], Scaled(values, 2, 2, 8192));
    }
    // The older controller keeps six characters of the serial number, the newer all of it.
    EXPECT_EQ(cal.serial, "FT4321");
    EXPECT_EQ(Sim().permanent.frames[0].calibration.fscalar, 8192) << "saved with RS";

    // The calibration information reads back from the controller.
    EXPECT_EQ(controller->SerialNumber(), "FT4321");
    // The simulator holds 40 in both encodings, as checked above, but the member reports 40 x 16 =
    // 640 once the matrix is in single precision. Code that compares this member with the file has
    // to allow for the factor.
    EXPECT_EQ(controller->CountsPerForce(), c.floating ? 40 * 16 : 40);
    EXPECT_EQ(controller->ForceUnits(), "N");
    EXPECT_EQ(controller->DistanceUnits(), "m");
    EXPECT_EQ(controller->MaxForce(), 580);

    // A verification on its own passes too, and leaves the last dump in the log.
    EXPECT_TRUE(controller->VerifyCalibration(file));
    // The log was empty after the download, so this text can only come from the verification just
    // run.
    EXPECT_NE(controller->LastCalibrationResult().transferLog.find("Fx, Fy:"), std::string::npos);
    controller->ClosePort();
  }
}

// Each file asks for the opposite of the member called: resolution 16 goes through
// Download12BitMatrix and resolution 12 through Download16BitMatrix. The encoding found in the
// simulator therefore shows that the member decides, not the file. ControllerVersion follows the
// matrix held: 0 for integers, 1 for single precision.
TEST_F(DownloadAgainstSim, TheSpecificMembersChooseTheirEncoding) {
  Open("firmware=6.01");
  TestCalFile values;
  values.defaultResolution = 16;
  const std::string file = files.Write(values);
  controller->Download12BitMatrix(file);
  EXPECT_FALSE(SimFrame(0).floatEncoding);
  EXPECT_EQ(controller->ControllerVersion(), 0);
  EXPECT_TRUE(controller->LastCalibrationResult().verified);

  values.defaultResolution = 12;
  values.partType = "FT-Sixteen";
  controller->Download16BitMatrix(files.Write(values, "twelve.dat"));
  EXPECT_TRUE(SimFrame(0).floatEncoding);
  EXPECT_EQ(SimFrame(0).partType, "FT-Sixteen");
  EXPECT_EQ(controller->ControllerVersion(), 1);
  EXPECT_TRUE(controller->LastCalibrationResult().verified);
  EXPECT_TRUE(ui->Boxes().empty());

  // An older controller takes no 16-bit matrix: refused before anything is sent.
  Open("firmware=5.20");
  EXPECT_FALSE(controller->Supports16BitMatrix());
  // DownloadMatrix would send this same file, with resolution 16, to a 5.20 controller as
  // integers. The 16-bit member does not fall back like that; it raises an error.
  auto e = ErrorOf([&] { controller->Download16BitMatrix(file); });
  EXPECT_EQ(e.Number(), errc::kNo16BitDownloads);
  EXPECT_EQ(e.Description(), "This controller does not support 16-bit downloads");
  EXPECT_EQ(SimFrame(0).serial, "FT12345") << "the factory calibration is still there";
}

// A member that takes a calibration file reads it once: what it checks before it sends is what
// it sends, stores and verifies, even when the file changes on disk after that one reading.
TEST_F(DownloadAgainstSim, EachMemberReadsItsCalibrationFileOnce) {
  std::vector<std::string> reads;
  TestCalFile onDisk;  // what the file holds after its first reading
  onDisk.serialNumber = "FT9999";
  onDisk.matrix[0][0] = 1.7;
  ImplOf(*controller).UseCalFileReader([&](const std::string& name) {
    reads.push_back(name);
    auto file = LoadCalFileForTransfer(name);
    onDisk.Write(name);
    return file;
  });
  struct Case {
    std::string name;
    std::function<void(const std::string&)> member;
    bool verifies;
  };
  const Case cases[] = {
      {"DownloadMatrix", [&](const std::string& f) { controller->DownloadMatrix(f); }, true},
      {"Download12BitMatrix", [&](const std::string& f) { controller->Download12BitMatrix(f); },
       true},
      {"Download16BitMatrix", [&](const std::string& f) { controller->Download16BitMatrix(f); },
       true},
      {"VerifyCalibration", [&](const std::string& f) { controller->VerifyCalibration(f); }, true},
      {"SetCalvex", [&](const std::string& f) { controller->SetCalvex(f); }, false},
  };
  Open("firmware=6.01");
  const TestCalFile sent;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The verification compares with what a download stored before it.
    controller->DownloadMatrix(files.Write(sent, "before.dat"));
    reads.clear();
    const std::string file = files.Write(sent, c.name + ".dat");
    c.member(file);
    EXPECT_EQ(reads, std::vector<std::string>{file});
    if (c.verifies) {
      EXPECT_TRUE(controller->LastCalibrationResult().verified);
    }
    EXPECT_EQ(SimFrame(0).serial, sent.serialNumber);
    EXPECT_TRUE(ui->Boxes().empty()) << BoxTexts().front();
  }
}

// The simulator echoes every byte as sent but stores one of them wrong, so the transfer looks good
// and only the verification can notice. In the integer download the matrix starts at byte 2 with
// two bytes per entry, high byte first, and eight entries per row. Entry (1,3) is thus at 2 + 2 x
// (8 + 3) = 24, with its low byte at 25.
TEST_F(DownloadAgainstSim, AWrongByteStoredByTheControllerFailsTheVerification) {
  struct Case {
    std::string options;
    std::int16_t resolution;
    std::string mismatch;
  };
  // Byte 2 of the download is the first of the matrix: the high byte of entry (0,0), 1.624 x 8192
  // = 13304 (33F8); in single precision its sign.
  const Case cases[] = {
      {"firmware=5.20,download-wrong-byte=2", 12,
       "Calibration Matrix(0,0) does not match. Expected: 33F8 Received:B3F8"},
      {"firmware=6.01,download-wrong-byte=2", 16,
       "Calibration Matrix(0,0) does not match. Expected: 33F8 Received:CC08"},
      // The low byte of entry (1,3): 0.088 x 8192 = 721 (02D1).
      {"firmware=6.01,download-wrong-byte=25", 12,
       "Calibration Matrix(1,3) does not match. Expected: 02D1 Received:0251"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    ui = std::make_shared<ScriptedUserInterface>();
    controller = std::make_unique<Controller>(std::make_unique<Port>(clock), clock, ui);
    Open(c.options);
    TestCalFile values;
    values.defaultResolution = c.resolution;
    controller->DownloadMatrix(files.Write(values));
    const CalibrationResult& outcome = controller->LastCalibrationResult();
    EXPECT_FALSE(outcome.transferFailed) << "every byte was echoed right";
    EXPECT_FALSE(outcome.verified);
    // The stored byte has its top bit flipped: 33F8 becomes B3F8 and 02D1 becomes 0251. In single
    // precision that bit is the sign, and the message shows the entry scaled to an integer: -13304
    // in 16-bit two's complement is CC08.
    EXPECT_EQ(outcome.firstMismatch, c.mismatch);
    const auto boxes = ui->Boxes();
    // An ASSERT, because the lines below index both boxes: first the mismatch itself, then the
    // advice to download again.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Calibration Verification");
    EXPECT_EQ(boxes[0].text, c.mismatch);
    EXPECT_EQ(boxes[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(boxes[1].title, "Verification Failed");
    EXPECT_EQ(boxes[1].icon, MessageIcon::Exclamation);
    EXPECT_EQ(boxes[1].text,
              "Calibration verification failed.  You should attempt to download the matrix "
              "again.");
  }
}

// One good download is held against a series of files that each differ from it in a single value,
// so the message tells which comparison failed. The file is altered and not the controller, hence
// "Expected" carries the altered value and "Found" the downloaded one.
TEST_F(DownloadAgainstSim, AFileChangedInACheckedValueFailsWithThatValuesMessage) {
  const TestCalFile downloaded;
  struct Case {
    std::string name;
    std::function<void(TestCalFile&)> change;
    std::string message;  // empty: the verification passes
  };
  // A 3.0 in an unused column halves the file's scale and so changes the scaled entries too; that
  // the scale is reported shows it is compared before them. A rated force of 581 against 580
  // passes, 582 does not. The unbiased numbers are 32768 - 16 x value: 311 gives 27792 and 310
  // gives 27808. In the last case 0.047 x 8192 is 385 (0181) and 0.046 x 8192 is 377 (0179).
  const Case cases[] = {
      {"matrix scale", [](TestCalFile& s) { s.matrix[5][7] = 3.0; },
       "Values don't match. Expected: 4096 Found: 8192"},
      {"counts per force", [](TestCalFile& s) { s.countsPerForce = 41; },
       "Values don't match. Expected: 41 Found: 40"},
      {"counts per torque", [](TestCalFile& s) { s.countsPerTorque = 999.4; },
       "Values don't match. Expected: 999.4 Found: 1000"},
      {"rated force one above", [](TestCalFile& s) { s.maxForce = 581; }, ""},
      {"rated force two above", [](TestCalFile& s) { s.maxForce = 582; },
       "Values don't match. Expected: 582 Found: 580"},
      {"rated torque", [](TestCalFile& s) { s.maxTorque = 18; },
       "Values don't match. Expected: 18 Found: 20"},
      {"thermistor", [](TestCalFile& s) { s.thermistor = 2071; },
       "Values don't match. Expected: 2071 Found: 2070"},
      {"bias slope", [](TestCalFile& s) { s.biasSlope[3] = 13; },
       "Values don't match. Expected: 13 Found: 12"},
      {"gain slope", [](TestCalFile& s) { s.gainSlope = 11; },
       "Values don't match. Expected: 11 Found: 10"},
      {"gauges", [](TestCalFile& s) { s.numGages = 5; },
       "Values don't match. Expected: 5 Found: 6"},
      {"unbiased value", [](TestCalFile& s) { s.unbiasedVector[2] = 311; },
       "Values don't match. Expected: 27792 Found: 27808"},
      {"serial number", [](TestCalFile& s) { s.serialNumber = "FT9999"; },
       "Serial Number not stored correctly."},
      {"matrix entry", [](TestCalFile& s) { s.matrix[4][1] = 0.047; },
       "Calibration Matrix(4,1) does not match. Expected: 0181 Received:0179"},
  };
  Open("firmware=6.01");
  controller->DownloadMatrix(files.Write(downloaded));
  // Stops the test here if the unaltered file does not verify, since each case below rests on
  // that.
  ASSERT_TRUE(controller->LastCalibrationResult().verified);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestCalFile changed = downloaded;
    c.change(changed);
    // Nothing is downloaded between the cases, so the simulator keeps the calibration of the first
    // file and each altered file meets the same state.
    const bool verified = controller->VerifyCalibration(files.Write(changed, "changed.dat"));
    EXPECT_EQ(verified, c.message.empty());
    EXPECT_EQ(controller->LastCalibrationResult().firstMismatch, c.message);
  }
  // The older generation compares the bias vector instead of the unbiased one.
  Open("firmware=5.20");
  controller->DownloadMatrix(files.Write(downloaded));
  TestCalFile changed = downloaded;
  // The message gives -9 and -8 as they stand in the files, without the offset and factor seen in
  // the unbiased numbers.
  changed.biasVector[1] = -9;
  EXPECT_FALSE(controller->VerifyCalibration(files.Write(changed, "changed.dat")));
  EXPECT_EQ(controller->LastCalibrationResult().firstMismatch,
            "Values don't match. Expected: -9 Found: -8");
}

// Here the open itself starts the download, on finding the memory corrupted. A 6.01 controller
// brings a second box that asks for the method, where Yes leads to the 16-bit matrix and No to the
// 12-bit one; for a 5.20 there is no choice and no such box. The file's own resolution is 12, so
// with Yes the answer overrides the file.
TEST_F(DownloadAgainstSim, ResetRepairsCorruptedMemoryWithTheChosenFile) {
  struct Case {
    std::string options;
    bool asked;
    MessageAnswer answer;
    bool floating;
  };
  const Case cases[] = {
      {"firmware=6.01,nvram-corrupt", true, MessageAnswer::Yes, true},
      {"firmware=6.01,nvram-corrupt", true, MessageAnswer::No, false},
      {"firmware=5.20,nvram-corrupt", false, MessageAnswer::No, false},
  };
  TestCalFile values;  // default resolution 12
  const std::string file = files.Write(values);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options + (c.answer == MessageAnswer::Yes ? " yes" : " no"));
    ui = std::make_shared<ScriptedUserInterface>();
    controller = std::make_unique<Controller>(std::make_unique<Port>(clock), clock, ui);
    // The answer and the file are queued before Open because the repair runs inside it; afterwards
    // there is no point at which the test could step in.
    ui->AnswerNext(c.answer);
    ui->ChooseNext(file);
    Open(c.options);
    std::vector<std::string> expected = {"NVRAM Corrupted"};
    if (c.asked) expected.push_back("Choose Download Method");
    std::vector<std::string> titles;
    for (const auto& box : ui->Boxes()) titles.push_back(box.title);
    EXPECT_EQ(titles, expected);
    EXPECT_FALSE(Sim().permanent.nvramCorrupt);
    EXPECT_EQ(SimFrame(0).floatEncoding, c.floating);
    EXPECT_EQ(SimFrame(0).serial, "FT4321");
    EXPECT_TRUE(controller->LastCalibrationResult().verified);
    EXPECT_EQ(controller->ControllerVersion(), c.floating ? 1 : 0);
  }
}

// A user interface that notes when the transfer first showed a box.
class TimedUserInterface : public ScriptedUserInterface {
 public:
  explicit TimedUserInterface(std::shared_ptr<VirtualClock> clock) : clock_(std::move(clock)) {}
  MessageAnswer MessageBox(const std::string& text, const std::string& title,
                           MessageButtons buttons, MessageIcon icon) override {
    // Only the first box sets the time. A failed download can show several, and the later ones
    // come from the verification.
    if (!firstBoxAt) firstBoxAt = clock_->Now();
    return ScriptedUserInterface::MessageBox(text, title, buttons, icon);
  }
  std::optional<double> firstBoxAt;

 private:
  std::shared_ptr<VirtualClock> clock_;
};

TEST_F(DownloadAgainstSim, AControllerThatFallsSilentEndsTheDownloadWithinThreeSeconds) {
  TestCalFile values;
  const std::string file = files.Write(values);
  // When the 30th byte (the high byte of matrix entry (1,6)) is refused at once.
  auto timed = std::make_shared<TimedUserInterface>(clock);
  controller = std::make_unique<Controller>(std::make_unique<Port>(clock), clock, timed);
  Open("firmware=6.01,download-nak-byte=30");
  const double started = clock->Now();
  controller->DownloadMatrix(file);
  ASSERT_TRUE(timed->firstBoxAt);
  const double refusedAfter = *timed->firstBoxAt - started;

  // The same byte never answered: the echo waits the port time-out, and the restart after the
  // download (which brings back the controller's permanent memory) finds the line silent too.
  timed = std::make_shared<TimedUserInterface>(clock);
  controller = std::make_unique<Controller>(std::make_unique<Port>(clock), clock, timed);
  Open("firmware=6.01,download-silent-byte=30");
  const double begun = clock->Now();
  auto e = ErrorOf([&] { controller->DownloadMatrix(file); });
  const double silentFor = clock->Now() - begun - refusedAfter;
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  EXPECT_EQ(e.Description(), "Controller is off or is not responding");
  EXPECT_GT(silentFor, 0.35);
  EXPECT_LT(silentFor, 3.0);
  const CalibrationResult& outcome = controller->LastCalibrationResult();
  EXPECT_TRUE(outcome.transferFailed);
  EXPECT_NE(outcome.transferLog.find(
                "[the controller fell silent: no echo of byte 0x00 of matrix entry (1,6)]"),
            std::string::npos)
      << outcome.transferLog;
  ASSERT_FALSE(timed->Boxes().empty());
  EXPECT_EQ(timed->Boxes()[0].text, "Error sending byte");

  // Silent while the settings go out: the download stops at the first line left unanswered.
  ui = std::make_shared<ScriptedUserInterface>();
  controller = std::make_unique<Controller>(std::make_unique<Port>(clock), clock, ui);
  Open("firmware=6.01,silence=DSfs");
  EXPECT_EQ(ErrorOf([&] { controller->DownloadMatrix(file); }).Number(), errc::kNotResponding);
  EXPECT_TRUE(controller->LastCalibrationResult().transferFailed);
  EXPECT_TRUE(controller->LastCalibrationResult().transferLog.ends_with(
      "[the controller fell silent: no ACK or NAK after \"DSfs,8192\"]"))
      << controller->LastCalibrationResult().transferLog;
  EXPECT_TRUE(ui->Boxes().empty()) << "a silent command line shows no box";
}

TEST_F(DownloadAgainstSim, ARefusedByteFailsTheTransferWithoutAnErrorAndStoresNothing) {
  Open("firmware=6.01,download-nak-byte=20");
  const auto before = Sim().permanent.frames[0].calInfo;
  controller->DownloadMatrix(files.Write(TestCalFile{}));
  const CalibrationResult& outcome = controller->LastCalibrationResult();
  EXPECT_TRUE(outcome.transferFailed);
  EXPECT_TRUE(outcome.transferLog.ends_with("E106 Download aborted\r\n>")) << outcome.transferLog;
  // Nothing new is in the controller, so nothing is verified.
  EXPECT_FALSE(outcome.verified);
  EXPECT_EQ(outcome.firstMismatch, "");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Calibration Download: Error sending byte"});
  EXPECT_EQ(Sim().permanent.frames[0].calInfo, before);
}

// With no frame argument the calibration goes to the frame named in the file, here 3, which is
// defined by the download and active after it. The second call passes 2 with the same file, so the
// two sources of the frame number disagree and the argument has to win.
TEST_F(DownloadAgainstSim, TheFilesToolFrameIsTheDefault) {
  Open("firmware=6.01");
  TestCalFile values;
  values.toolFrame = 3;
  const std::string file = files.Write(values);
  controller->DownloadMatrix(file);
  EXPECT_TRUE(controller->LastCalibrationResult().verified);
  EXPECT_TRUE(Sim().run.frames[3].defined);
  EXPECT_EQ(SimFrame(3).fscalar, 8192);
  EXPECT_EQ(SimFrame(3).serial, "FT4321");
  EXPECT_EQ(SimFrame(0).serial, "FT12345") << "frame 0 keeps its calibration";
  EXPECT_EQ(Sim().permanent.activeFrame, 3);
  EXPECT_EQ(controller->ActiveFrame(), 3);

  // A frame given overrides the file's.
  controller->DownloadMatrix(file, 2);
  EXPECT_TRUE(controller->LastCalibrationResult().verified);
  EXPECT_EQ(SimFrame(2).serial, "FT4321");
  EXPECT_EQ(controller->ActiveFrame(), 2);
}

TEST_F(DownloadAgainstSim, TheUnlockCodeIsNeverLogged) {
  SetUnlockCode("ABCDE12345");
  Open("firmware=6.01,unlock=abcde12345,download-nak-byte=1");
  controller->DownloadMatrix(files.Write(TestCalFile{}));
  SetUnlockCode("KVM3158926");
  const CalibrationResult& outcome = controller->LastCalibrationResult();
  EXPECT_TRUE(outcome.transferFailed);
  EXPECT_NE(outcome.transferLog.find("**********"), std::string::npos) << outcome.transferLog;
  EXPECT_EQ(link::FindNoCase(outcome.transferLog, "ABCDE12345"), std::string::npos);
  for (const auto& box : ui->Boxes()) {
    EXPECT_EQ(link::FindNoCase(box.text, "ABCDE12345"), std::string::npos) << box.text;
  }
}

TEST_F(DownloadAgainstSim, TwoControllersDownloadAtTheSameTime) {
  // Each line gets a clock, a user interface and a controller of its own, so the two threads share
  // none of these objects. One common virtual clock would let the waits of one download move the
  // time of the other.
  struct Line {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>(1.0);
    std::shared_ptr<ScriptedUserInterface> ui = std::make_shared<ScriptedUserInterface>();
    std::unique_ptr<Controller> controller;
    std::shared_ptr<sim::ControllerModel> model;
  };
  Line older, newer;
  for (auto* line : {&older, &newer}) {
    line->controller =
        std::make_unique<Controller>(std::make_unique<Port>(line->clock), line->clock, line->ui);
  }
  // Both opens are done on this thread, one after the other, and each model is fetched before the
  // next open. Asking after the second open would give the newer model for both.
  older.controller->OpenPort("sim:firmware=5.20");
  older.model = sim::LastSimModel();
  newer.controller->OpenPort("sim:firmware=6.01");
  newer.model = sim::LastSimModel();
  TestCalFile twelve, sixteen;
  sixteen.defaultResolution = 16;
  sixteen.serialNumber = "FT16160";
  // Both files are written before the threads start, so the one CalFiles object is not used from
  // two threads.
  const std::string twelveFile = files.Write(twelve, "twelve.dat");
  const std::string sixteenFile = files.Write(sixteen, "sixteen.dat");
  std::thread a([&] { older.controller->DownloadMatrix(twelveFile); });
  std::thread b([&] { newer.controller->DownloadMatrix(sixteenFile); });
  // Results and simulator states are read only after both joins, when neither download can still
  // be changing them.
  a.join();
  b.join();
  EXPECT_TRUE(older.controller->LastCalibrationResult().verified);
  EXPECT_TRUE(newer.controller->LastCalibrationResult().verified);
  EXPECT_FALSE(older.model->State().run.frames[0].calibration.floatEncoding);
  EXPECT_TRUE(newer.model->State().run.frames[0].calibration.floatEncoding);
  EXPECT_EQ(newer.model->State().run.frames[0].calibration.serial, "FT16160");
  EXPECT_EQ(older.controller->ControllerVersion(), 0);
  EXPECT_EQ(newer.controller->ControllerVersion(), 1);
}

// Keeps what a traced port sent, as one text.
class SentText : public TraceSink {
 public:
  // The bytes are joined without separators, so the size of `sent` at any moment marks where later
  // traffic begins and can be passed on as a start position.
  void Traffic(TraceDirection direction, double, std::string_view bytes) override {
    if (direction == TraceDirection::kSent) sent += bytes;
  }
  void Event(double, std::string_view) override {}
  std::string sent;
};

class TracedDownload : public DownloadAgainstSim {
 protected:
  // The base constructor has already made a controller on a plain port. It is replaced, before
  // anything is opened, by one whose port reports to the sink and which uses the same clock and
  // ui.
  TracedDownload() : sink(std::make_shared<SentText>()) {
    controller = std::make_unique<Controller>(
        std::make_unique<TracingPort>(std::make_unique<Port>(clock), sink, clock), clock, ui);
  }

  // Where each of `lines` first stands in what was sent after `from`, in order; fails the test
  // for one that is missing or out of order.
  void ExpectInOrder(const std::vector<std::string>& lines, std::size_t from = 0) {
    // `at` moves past each hit, so a line listed twice, such as "RS\r", must have been sent twice.
    // The "\r" in an entry matters: without it "TF" would already match "TF 2". A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    std::size_t at = from;
    for (const std::string& line : lines) {
      std::size_t found = sink->sent.find(line, at);
      ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << line;
      at = found + line.size();
    }
  }

  std::shared_ptr<SentText> sink;
};

// The file has resolution 12, so the "DF" in the list comes from the member called. "DGN,6", "TF
// 2" and the "DX" line carry the file's values. The traced text has asterisks where the unlock
// code goes out, once before the download and once more for the verification after the restart.
TEST_F(TracedDownload, TheMemberPreparesTransfersStoresRestartsAndVerifiesInThatOrder) {
  Open("firmware=6.01");
  TestCalFile values;
  values.partType = "FT-Sixteen";
  values.toolFrame = 2;
  const std::string file = files.Write(values);
  // Marks the end of what the open sent. That includes a restart of its own, whose lines could
  // otherwise be taken for those of the download.
  const std::size_t opened = sink->sent.size();
  controller->Download16BitMatrix(file);
  ExpectInOrder({"SM0\r",
                 "CDA\r",  // monitoring off, ASCII records
                 "CD A\r",
                 "DGN,6\r",
                 "**********\r",
                 "DF\r",  // the download
                 "TF 2\r",
                 "RS\r",  // its settings, saved
                 "TF\r",
                 "DUFT-Sixteen\r",  // the active frame; the part type
                 "DX FC=40,TC=1000,FU=N,TU=N-m,DU=m\r",
                 "RS\r",  // the calibration information
                 "\x17",  // the restart
                 "CDA\r",
                 "CL1\r",
                 "**********\r",
                 "DS\r",
                 "dg\r",
                 "dd\r",
                 "tf\r",
                 "qc\r"},
                opened);
  EXPECT_EQ(sink->sent.find("TF2\r", opened), std::string::npos)
      << "the 16-bit download leaves the frame as the restart found it";
  EXPECT_TRUE(controller->LastCalibrationResult().verified);
  EXPECT_EQ(controller->ActiveFrame(), 2);
}

// Each file is refused for its values alone, before the first byte, so the count of bytes sent
// must stay where the open left it. A tool frame of 300 fits the file's 16-bit value but not one
// byte, which ends at 255; the 256 passed as an argument at the end is the first number past it.
TEST_F(TracedDownload, AFileTheControllerCannotTakeSendsNothing) {
  Open("firmware=6.01");
  const std::size_t opened = sink->sent.size();
  struct Case {
    std::string name;
    std::function<void(TestCalFile&)> change;
    std::uint32_t error;
  };
  const Case cases[] = {
      {"largest entry 0.4",
       [](TestCalFile& s) {
         for (auto& row : s.matrix) row.fill(0.4);
       },
       errc::kCalFileNotAccepted},
      {"unbiased value 2048", [](TestCalFile& s) { s.unbiasedVector[1] = 2048; },
       errc::kCalFileNotAccepted},
      {"torque unit without its distance", [](TestCalFile& s) { s.torqueUnits = "Nm"; },
       automation::runtime::kInvalidArgument},
      {"a frame the frame byte cannot carry", [](TestCalFile& s) { s.toolFrame = 300; },
       automation::runtime::kInvalidArgument},
  };
  for (const auto& c : cases) {
    TestCalFile values;
    c.change(values);
    const std::string file = files.Write(values);
    EXPECT_EQ(ErrorOf([&] { controller->DownloadMatrix(file); }).Number(), c.error) << c.name;
    EXPECT_EQ(ErrorOf([&] { controller->Download12BitMatrix(file); }).Number(), c.error) << c.name;
  }
  EXPECT_EQ(sink->sent.size(), opened) << sink->sent.substr(opened);
  EXPECT_EQ(ErrorOf([&] { controller->DownloadMatrix(files.Write(TestCalFile{}), 256); }).Number(),
            automation::runtime::kInvalidArgument);
  EXPECT_EQ(sink->sent.size(), opened);
}

TEST_F(DownloadAgainstSim, AnEightCharacterSerialNumberDownloadsOnBothGenerations) {
  TestCalFile values;
  values.serialNumber = "FT123456";
  for (const std::string& options : {std::string("firmware=5.20"), std::string("firmware=6.01")}) {
    SCOPED_TRACE(options);
    Open(options);
    values.defaultResolution = 16;
    controller->DownloadMatrix(files.Write(values));
    EXPECT_TRUE(controller->LastCalibrationResult().verified)
        << controller->LastCalibrationResult().firstMismatch;
    // The older controller is given six characters; the newer keeps them all, and tells them
    // all: the object that read them after its restart opened and verified with them.
    EXPECT_EQ(SimFrame(0).serial, options == "firmware=5.20" ? "123456" : "FT123456");
    if (options == "firmware=6.01") {
      EXPECT_EQ(controller->SerialNumber(), "FT123456");
    }
  }
  // The single-precision download stores the whole serial and restarts; the restart reads it.
  Open("firmware=6.01");
  controller->Download16BitMatrix(files.Write(values));
  EXPECT_TRUE(controller->LastCalibrationResult().verified);
  EXPECT_EQ(controller->SerialNumber(), "FT123456");
}

// A settings line the controller refuses in the middle of a download: nothing is stored, and
// after the restart the controller holds the calibration it had, permanent and running.
TEST_F(DownloadAgainstSim, ARefusedSettingStoresNothingAndSaysWhy) {
  for (const std::string& refused : {std::string("DSfc"), std::string("DD3"), std::string("dp2")}) {
    SCOPED_TRACE(refused);
    Open("firmware=6.01,refuse=" + refused);
    const sim::ToolFrame before = Sim().permanent.frames[0];
    TestCalFile values;
    values.matrix[0][0] = 1.5;
    values.defaultResolution = 16;
    controller->DownloadMatrix(files.Write(values));
    const CalibrationResult& outcome = controller->LastCalibrationResult();
    EXPECT_TRUE(outcome.transferFailed);
    EXPECT_FALSE(outcome.verified);
    EXPECT_NE(outcome.transferLog.find("[the controller refused \"" + refused), std::string::npos)
        << outcome.transferLog;
    const sim::ToolFrame after = Sim().permanent.frames[0];
    EXPECT_EQ(after.calInfo, before.calInfo);
    EXPECT_EQ(after.calibration.floatEncoding, before.calibration.floatEncoding);
    EXPECT_EQ(after.calibration.matrix, before.calibration.matrix);
    EXPECT_EQ(after.calibration.fcounts, before.calibration.fcounts);
    EXPECT_EQ(Sim().run.frames[0].calibration.matrix, before.calibration.matrix)
        << "the restart brought the permanent memory back";
    EXPECT_TRUE(ui->Boxes().empty() || ui->Boxes().back().title != "Verification Failed");
  }
}

// Writing the permanent memory may take the controller half a second before it acknowledges
// "RS": the download goes through and verifies.
TEST_F(DownloadAgainstSim, ASlowStoreIsAcknowledgedNotATransferError) {
  for (const char* options :
       {"firmware=6.01,store-seconds=0.5", "firmware=5.20,store-seconds=0.5"}) {
    SCOPED_TRACE(options);
    Open(options);
    controller->DownloadMatrix(files.Write(TestCalFile{}));
    const CalibrationResult& outcome = controller->LastCalibrationResult();
    EXPECT_FALSE(outcome.transferFailed) << outcome.transferLog;
    EXPECT_TRUE(outcome.verified) << outcome.firstMismatch;
    EXPECT_TRUE(ui->Boxes().empty()) << ui->Boxes().front().text;
  }
}

TEST_F(DownloadAgainstSim, AVerificationPutsTheLineFeedsBackAsTheControllerHadThem) {
  // Both settings are needed: a verification that left the line feeds on every time, or off every
  // time, would pass one of the two.
  for (const std::string& options : {std::string("lf=1"), std::string("lf=0")}) {
    SCOPED_TRACE(options);
    // Opened without a restart: the object knows nothing of the controller's line feeds.
    controller = std::make_unique<Controller>(std::make_unique<Port>(clock), clock, ui);
    controller->ResetOnOpen(false);
    Open(options);
    // The return value is left aside. Nothing was downloaded, and the test is about the line feed
    // setting, which has to be put back whatever the comparison finds.
    controller->VerifyCalibration(files.Write(TestCalFile{}));
    EXPECT_EQ(Sim().run.lineFeeds, options == "lf=1");
  }
}

}  // namespace
}  // namespace brellix::testing
