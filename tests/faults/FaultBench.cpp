// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "FaultBench.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "SRecordText.h"
#include "automation/Error.h"
#include "brellix/Port.h"
#include "brellix/TracingPort.h"
#include "brellix/UnlockCode.h"
#include "brellix/UploadLogFolder.h"
#include "data/RecordShape.h"
#include "sim/SimBackend.h"

namespace brellix::testing {
namespace {

// A microcode file of two blocks: some code at 5000 hex and the start block.
std::string MicrocodeText() {
  // The loop gives four 16-byte records, at 4000, 4010, 4020 and 4030 hex; the type 9 record
  // closes the file with the start address 4000 hex.
  std::string text = RecordLine(0, 0, {'f', 'w'}) + "\n";
  for (std::uint32_t a = 0x4000; a < 0x4040; a += 16) text += RecordLine(1, a, Bytes(16, 3)) + "\n";
  text += RecordLine(1, 0x5000, Bytes(16, 0x40)) + "\n";
  text += RecordLine(9, 0x4000, {}) + "\n";
  return text;
}

// Prints an automation error relative to kObjectErrorBase, so base + 2477 becomes "2477", as the
// fault table writes it. Numbers outside the 65536 that start at the base are printed unchanged.
std::string ErrorNumber(std::uint32_t number) {
  if (number >= automation::kObjectErrorBase && number < automation::kObjectErrorBase + 0x10000) {
    return std::to_string(number - automation::kObjectErrorBase);
  }
  return std::to_string(number);
}

// The text up to the end of its first sentence: what a table has room for.
std::string FirstSentence(const std::string& text) {
  // A space has to follow the full stop, so "7.01" is not cut; end + 1 keeps the stop and drops
  // the space.
  std::size_t end = text.find(". ");
  return end == std::string::npos ? text : text.substr(0, end + 1);
}

}  // namespace

void ExpectNoUnlockCodeIn(const FaultBench& bench) {
  const std::string code = UnlockCode();
  std::string lower = code;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string& text : bench.Outputs()) {
    EXPECT_EQ(text.find(code), std::string::npos) << text;
    EXPECT_EQ(text.find(lower), std::string::npos) << text;
  }
}

std::string Shown(const std::string& bytes) {
  return data::ShowReceived(bytes, 400);
}

FaultBench::FaultBench(Line line)
    : line_(line),
      clock_(line == Line::kInProcess
                 ? std::shared_ptr<brellix::Clock>(std::make_shared<VirtualClock>(1.0))
                 : RealClock()),
      ui_(std::make_shared<ScriptedUserInterface>()),
      sink_(std::make_shared<RecordingTraceSink>()) {
  sim::RegisterSimBackend();
  // This setting lives outside the bench, so the destructor sets it again. Outputs looks for the
  // upload logs in this folder.
  SetUploadLogFolder(folder_.path.string());
  calFile_ = calFiles_.Write(TestCalFile{});
  TestCalFile other;
  other.serialNumber = "FT9876";
  other.matrix[2][2] = 1.5;
  otherCalFile_ = calFiles_.Write(other, "other.dat");
  microcodeFile_ = folder_.File("code.mot");
  calvex::testing::WriteText(microcodeFile_, MicrocodeText());
  // Port, trace and controller share one clock, which lets LastTrafficAt be compared with
  // TheClock. The controller takes over the port, so the bench follows the line through sink_.
  auto traced = std::make_unique<TracingPort>(std::make_unique<Port>(clock_), sink_, clock_);
  controller_ = std::make_unique<Controller>(std::move(traced), clock_, ui_);
}

FaultBench::~FaultBench() {
  // process_ and model_ are declared after controller_ and so destroyed before it; closing here
  // comes while the bench still holds its simulator.
  controller_->ClosePort();
  SetUploadLogFolder("");
}

void FaultBench::Open(const std::string& options) {
  options_ = options;
  if (line_ == Line::kInProcess) {
    // Set before the open, so that Outcome can replace the name in an error that the open raises.
    portName_ = "sim:" + options;
    controller_->OpenPort(portName_);
    model_ = sim::LastSimModel();
    return;
  }
  std::vector<std::string> args{"--pty"};
  if (!options.empty()) args.insert(args.end(), {"--options", options});
  process_ = std::make_unique<SimProcess>(BRELLIX_SIM_PATH, args);
  const std::string device = process_->FirstLine();
  if (device.empty()) throw std::runtime_error("brellix-sim named no pseudo-terminal");
  portName_ = device;
  controller_->OpenPort(device, "");
}

void FaultBench::Reopen() {
  // Needs an earlier Open, which fills model_ or process_. In process the fault is cleared before
  // the new Open, whose restart it could otherwise strike.
  controller_->ClosePort();
  if (line_ == Line::kInProcess) {
    model_->ClearFault();
    sim::ServeOnNextOpen(model_);
  } else {
    // The pseudo-terminal went with its simulator; the device back is a new one.
    process_->WaitForExit();
  }
  Open(options_);
}

void FaultBench::SetFault(const sim::LineFault& fault) {
  if (line_ == Line::kInProcess) {
    model_->SetFault(fault);
    return;
  }
  Control("fault=" + std::string(sim::FaultKindName(fault.kind)) + ",fault-after=\"" + fault.after +
              "\",fault-occurrence=" + std::to_string(fault.occurrence) +
              ",fault-at=" + std::to_string(fault.at),
          "fault set");
}

void FaultBench::ClearFault() {
  if (line_ == Line::kInProcess) {
    model_->ClearFault();
  } else {
    Control("clear", "fault cleared");
  }
}

void FaultBench::Control(const std::string& line, const std::string& answer) {
  // A failed write skips the read, and the answer must match exactly, so a normal return means
  // that the simulator has acknowledged the command.
  if (!process_->WriteLine(line) || process_->NextLine() != answer) {
    throw std::runtime_error("brellix-sim did not take \"" + line + "\"");
  }
}

std::string FaultBench::Outcome(const std::function<std::string()>& call) {
  std::string outcome;
  try {
    outcome = call();
  } catch (const automation::Error& e) {
    // Kept in full for Outputs; the returned text has only the first sentence.
    errors_.push_back(e.Description());
    errors_.push_back(e.Detail());
    outcome = "error " + ErrorNumber(e.Number()) + ": " + FirstSentence(Shown(e.Description()));
    // The port's name changes from run to run on a pseudo-terminal: the table names it PORT.
    for (std::size_t at = outcome.find(portName_); !portName_.empty() && at != std::string::npos;
         at = outcome.find(portName_, at)) {
      // The search resumes where PORT was put. The loop's condition shuts out an empty port name,
      // which would match at every position.
      outcome.replace(at, portName_.size(), "PORT");
    }
  }
  const CalibrationResult& calibration = controller_->LastCalibrationResult();
  // Copied after failed calls too, because a later call can replace these results.
  results_.push_back(calibration.transferLog);
  results_.push_back(calibration.firstMismatch);
  results_.push_back(controller_->LastFlashResult().uploadLog);
  return outcome;
}

std::string FaultBench::NewBoxes() {
  std::string text;
  const auto boxes = ui_->Boxes();
  // boxesSeen_ also moves past the skipped update boxes, so a later call starts behind them.
  for (; boxesSeen_ < boxes.size(); ++boxesSeen_) {
    const auto& box = boxes[boxesSeen_];
    // The update's warning comes every time; what it asks is no outcome.
    if (box.buttons == MessageButtons::YesNo && box.title == "Microcode Update") continue;
    text += (text.empty() ? "" : "; ") + box.title + ": " + box.text;
  }
  return text;
}

std::vector<std::string> FaultBench::Outputs() const {
  std::vector<std::string> out{sink_->sent, sink_->received, sink_->events};
  for (const auto& e : ui_->Events()) {
    out.push_back(e.text);
    out.push_back(e.title);
  }
  out.insert(out.end(), errors_.begin(), errors_.end());
  out.insert(out.end(), results_.begin(), results_.end());
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path)) {
    // The folder also holds code.mot, which is input and not output.
    if (entry.path().filename().string().find("uploadLog") != std::string::npos) {
      out.push_back(calvex::testing::ReadText(entry.path().string()));
    }
  }
  return out;
}

}  // namespace brellix::testing
