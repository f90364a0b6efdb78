// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CalFiles.h"
#include "RecordingTraceSink.h"
#include "ScriptedUserInterface.h"
#include "SimProcess.h"
#include "TempFolder.h"
#include "brellix/Clock.h"
#include "brellix/Controller.h"
#include "brellix/VirtualClock.h"
#include "sim/ControllerModel.h"

namespace brellix::testing {

// Where the simulated controller runs: in process on the virtual clock, or as brellix-sim on a
// pseudo-terminal on the real clock.
enum class Line { kInProcess, kPty };

// One Controller against the simulated controller, its line traced, with the calibration files
// and the microcode file the long operations take, and everything the run put out kept so that
// it can be searched.
class FaultBench {
 public:
  explicit FaultBench(Line line = Line::kInProcess);
  ~FaultBench();
  FaultBench(const FaultBench&) = delete;
  FaultBench& operator=(const FaultBench&) = delete;

  // Opens a simulated controller with these options, with the restart that OpenPort runs.
  void Open(const std::string& options);
  // The device is back after it disappeared: the port closed and opened again. In process it
  // is the same controller, as it was; on a pseudo-terminal a new one.
  void Reopen();
  // A fault of the simulator's line (sim/LineFault.h), and the line sound again.
  void SetFault(const sim::LineFault& fault);
  void ClearFault();

  Controller& C() { return *controller_; }
  // When the line last carried something either way, on TheClock().
  double LastTrafficAt() const { return std::max(sink_->lastReceivedAt, sink_->lastSentAt); }
  // The name the port was opened with.
  const std::string& PortName() const { return portName_; }
  brellix::Clock& TheClock() { return *clock_; }
  ScriptedUserInterface& Ui() { return *ui_; }

  const std::string& CalFile() const { return calFile_; }
  // Another transducer's calibration file.
  const std::string& OtherCalFile() const { return otherCalFile_; }
  const std::string& MicrocodeFile() const { return microcodeFile_; }

  // Runs `call` and says what came of it: its own summary when it returns, the error's number
  // and description when it raises, the port's name in it as PORT. Every error raised is kept.
  std::string Outcome(const std::function<std::string()>& call);
  // The message boxes shown since the last call of this, as "title: text" lines.
  std::string NewBoxes();

  // Every text the run put out: the traced line both ways, the boxes and dialogs, the transfer
  // logs and results, the upload logs, and every error's description and detail.
  std::vector<std::string> Outputs() const;

 private:
  // Tells brellix-sim a line of standard input and waits for its answer.
  void Control(const std::string& line, const std::string& answer);

  Line line_;
  calvex::testing::TempFolder folder_;
  CalFiles calFiles_;
  std::string calFile_;
  std::string otherCalFile_;
  std::string microcodeFile_;
  std::string options_;
  std::string portName_;
  std::shared_ptr<brellix::Clock> clock_;
  std::shared_ptr<ScriptedUserInterface> ui_;
  std::shared_ptr<RecordingTraceSink> sink_;
  std::unique_ptr<Controller> controller_;
  std::shared_ptr<sim::ControllerModel> model_;  // in process
  std::unique_ptr<SimProcess> process_;          // on a pseudo-terminal
  std::size_t boxesSeen_ = 0;
  std::vector<std::string> errors_;
  std::vector<std::string> results_;
};

// The unlock code, in either letter case, is in nothing the bench's run put out.
void ExpectNoUnlockCodeIn(const FaultBench& bench);

// Received bytes as a table shows them: control characters by name.
std::string Shown(const std::string& bytes);

}  // namespace brellix::testing
