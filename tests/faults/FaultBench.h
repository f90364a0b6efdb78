#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CalFiles.h"
#include "RecordingTraceSink.h"
#include "ScriptedUserInterface.h"
#include "TempFolder.h"
#include "brellix/Controller.h"
#include "brellix/VirtualClock.h"
#include "sim/ControllerModel.h"

namespace brellix::testing {

// One Controller against the in-process simulated controller on the virtual clock, its line
// traced, with the calibration file and the microcode file the long operations take, and
// everything the run put out kept so that it can be searched.
class FaultBench {
 public:
  FaultBench();
  ~FaultBench();
  FaultBench(const FaultBench&) = delete;
  FaultBench& operator=(const FaultBench&) = delete;

  // Opens "sim:options" with the restart that OpenPort runs.
  void Open(const std::string& options);
  // The device is back after it disappeared, as it was: the port closed and opened again.
  void Reopen();

  Controller& C() { return *controller_; }
  sim::ControllerModel& Model() { return *model_; }
  VirtualClock& Clock() { return *clock_; }
  ScriptedUserInterface& Ui() { return *ui_; }

  const std::string& CalFile() const { return calFile_; }
  // Another transducer's calibration file.
  const std::string& OtherCalFile() const { return otherCalFile_; }
  const std::string& MicrocodeFile() const { return microcodeFile_; }

  // Runs `call` and says what came of it: its own summary when it returns, the error's number
  // and description when it raises. Every error raised is kept.
  std::string Outcome(const std::function<std::string()>& call);
  // The message boxes shown since the last call of this, as "title: text" lines.
  std::string NewBoxes();

  // Every text the run put out: the traced line both ways, the boxes and dialogs, the transfer
  // logs and results, the upload logs, and every error's description and detail.
  std::vector<std::string> Outputs() const;

 private:
  calvex::testing::TempFolder folder_;
  CalFiles calFiles_;
  std::string calFile_;
  std::string otherCalFile_;
  std::string microcodeFile_;
  std::string options_;
  std::shared_ptr<VirtualClock> clock_;
  std::shared_ptr<ScriptedUserInterface> ui_;
  std::shared_ptr<RecordingTraceSink> sink_;
  std::unique_ptr<Controller> controller_;
  std::shared_ptr<sim::ControllerModel> model_;
  std::size_t boxesSeen_ = 0;
  std::vector<std::string> errors_;
  std::vector<std::string> results_;
};

// Received bytes as a table shows them: control characters by name.
std::string Shown(const std::string& bytes);

}  // namespace brellix::testing
