// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The options of the in-process "sim:" port itself: a controller kept in a file between
// programs (each program a Controller here, with a clock of its own from 0), and a signal sent
// to the program at a chosen byte of what it sends.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

#include "ScriptedUserInterface.h"
#include "TempFolder.h"
#include "automation/Error.h"
#include "brellix/Controller.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/Port.h"
#include "brellix/VirtualClock.h"
#include "sim/SimBackend.h"

namespace brellix::sim {
namespace {

class SimPortOptions : public ::testing::Test {
 protected:
  SimPortOptions() { RegisterSimBackend(); }

  // A program that opens `name`, restarted unless `reset` is false; each has its own clock.
  std::unique_ptr<Controller> Program(const std::string& name, bool reset = true) {
    auto clock = std::make_shared<VirtualClock>();
    auto c =
        std::make_unique<Controller>(std::make_unique<Port>(clock), clock,
                                     std::make_shared<brellix::testing::ScriptedUserInterface>());
    c->ResetOnOpen(reset);
    c->OpenPort(name);
    return c;
  }

  std::string State() const { return "state=" + folder.File("controller.state"); }

  calvex::testing::TempFolder folder;
};

TEST_F(SimPortOptions, AKeptControllerIsFoundAsTheLastProgramLeftIt) {
  {
    auto first = Program("sim:firmware=5.20," + State());
    first->SetCalibrationInfo("lbf", "in", 200, 4000, "FT0042");
    first->SampleFrequency(500);  // the run-time memory only, lost at a restart
    EXPECT_EQ(LastSimModel()->State().run.sampleFrequency, 500);
  }
  // Without options the file's are taken; the controller restarts from what it keeps.
  auto second = Program("sim:" + State());
  EXPECT_EQ(second->FirmwareVersion(), 5.2);
  EXPECT_EQ(second->SerialNumber(), "FT0042");
  EXPECT_EQ(second->CountsPerForce(), 200);
  EXPECT_EQ(LastSimModel()->State().run.sampleFrequency, 100);
}

TEST_F(SimPortOptions, AControllerLeftInItsMemoryEditorIsStillThereForTheNextProgram) {
  {
    auto first = Program("sim:firmware=5.20," + State());
    first->Port().WriteString("EDDCE8\r");
    first->Port().Read(first->Port().InputCount());
  }
  // The next program without a restart finds the editor answering its line, not a prompt.
  auto second = Program("sim:" + State(), false);
  second->TimeOut(0.5);
  auto reply = [&] {
    try {
      second->SendCommand("TF");
      return std::string("a reply");
    } catch (const automation::Error& e) {
      return e.Description();
    }
  };
  EXPECT_EQ(reply(), "The controller is off or not responding");
  second->Reset();  // the reset character leaves the editor
  EXPECT_EQ(reply(), "a reply");
}

TEST_F(SimPortOptions, AKeptControllerTakesOneProgramAtATimeAndItsOwnOptions) {
  auto first = Program("sim:firmware=5.20," + State(), false);
  auto opened = [&](const std::string& name) {
    try {
      Program(name, false);
      return std::string();
    } catch (const automation::Error& e) {
      return e.Message();
    }
  };
  EXPECT_NE(opened("sim:" + State()).find("is in use: another program drives that controller"),
            std::string::npos);
  first.reset();
  EXPECT_NE(opened("sim:firmware=6.01," + State())
                .find("holds a controller made with the options \"firmware=5.20\": give those, "
                      "or none"),
            std::string::npos);
  EXPECT_EQ(opened("sim:firmware=5.20," + State()), "");
}

// Counts the signals the test program gets instead of ending it.
volatile std::sig_atomic_t signals = 0;
extern "C" void CountSignal(int signal) {
  // Windows puts the default back before it calls the handler.
  std::signal(signal, CountSignal);
  signals = signals + 1;
}

TEST_F(SimPortOptions, TheSignalComesAtTheChosenByteAfterTheChosenLine) {
  void (*before)(int) = std::signal(SIGTERM, CountSignal);
  // After the second line that begins with "SF", at its third byte after it.
  auto c = Program("sim:signal=TERM,signal-after=SF,signal-occurrence=2,signal-at=3", false);
  SerialPort& line = c->Port();
  signals = 0;
  line.WriteString("SF5\rSF6\rAB");
  EXPECT_EQ(signals, 0);
  line.WriteString("CDE");
  EXPECT_EQ(signals, 1);
  // The controller had the third byte before the signal came, and the rest after.
  EXPECT_EQ(LastSimModel()->State().run.sampleFrequency, 6);
  line.WriteString("SF7\rSF8\rABCD");
  EXPECT_EQ(signals, 1) << "once";
  // Twice at once, as a person pressing Ctrl-C twice.
  auto twice = Program("sim:signal=TERM,signal-count=2", false);
  signals = 0;
  twice->Port().WriteString("Q");
  EXPECT_EQ(signals, 2);
  std::signal(SIGTERM, before);

  auto wrong = [&](const std::string& options) {
    try {
      Program("sim:" + options, false);
      return std::string();
    } catch (const automation::Error& e) {
      return e.Message();
    }
  };
  EXPECT_NE(wrong("signal=USR1").find("'signal': expects INT, TERM, HUP or KILL"),
            std::string::npos);
  EXPECT_NE(wrong("signal-at=3").find("'signal': is needed with"), std::string::npos);
  EXPECT_NE(wrong("signal=INT,signal-occurrence=0").find("counts from 1"), std::string::npos);
}

}  // namespace
}  // namespace brellix::sim
