// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// A dashboard controller's line: opening it, reading what the page shows of the controller,
// and finding it again after its device has gone.
#include <fcntl.h>
#include <unistd.h>

#include <array>

#include "FrameCalibration.h"
#include "Output.h"
#include "RecordingHeader.h"
#include "brellix/ErrorNumbers.h"
#include "dashboard/PageUserInterface.h"
#include "dashboard/Station.h"

namespace brellix::cli::dashboard {
namespace {

// What the time column of a recording or a download counts.
constexpr const char* kTimeMeaning =
    "seconds since the start, when this host received the record, on one clock for every "
    "controller of the dashboard";

// Controllers open all at once, except where the restart may ask at the terminal (corrupted
// memory, say), so that its questions come one port at a time and not garbled together, and
// for the simulator inside this program, whose ports note their newest model in one place.
std::mutex openingOneAtATime;

bool OpensAlone(const GlobalOptions& options) {
  if (options.port.starts_with("sim:")) return true;
  if (options.yes || options.no) return false;
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string UnitsKey(const Units& units) {
  Json description = Json::MakeObject();
  units.Describe(description);
  return description.Dump();
}

std::string UnitsWords(const Units& units) {
  return units.IsCalibrated() ? "forces in " + units.Unit(0) + ", torques in " + units.Unit(3)
                              : "counts";
}

}  // namespace

void Station::OpenController(bool reset, bool inPage) {
  CloseController();
  std::unique_ptr<Session> session = std::make_unique<Session>(options_);
  HeadlessPolicy policy;
  policy.answerYes = options_.yes;
  if (!options_.repairFile.empty()) policy.openFile = options_.repairFile;
  auto ui =
      std::make_shared<PageUserInterface>(index_, Port(), board_, policy, answerTimeoutSeconds_);
  auto open = [&] {
    Controller& c = session->Open(false);
    // At the dashboard's start a restart asks at the terminal, as every command's does; later
    // ones (a restart from the page, a device back) ask in the page.
    if (inPage) c.Ui(ui);
    if (reset) session->Reset();
    c.Ui(ui);
    return &c;
  };
  Controller* c = nullptr;
  if (OpensAlone(options_)) {
    std::lock_guard lock(openingOneAtATime);
    c = open();
  } else {
    c = open();
  }
  ui_ = std::move(ui);
  session_ = std::move(session);
  controller_ = c;
  ReadCalibration(*c);
  ReadSettings(*c);
}

void Station::CloseController() {
  controller_ = nullptr;
  try {
    session_.reset();  // closes the port
  } catch (...) {
  }
}

bool Station::LostDevice(const automation::Error& e) {
  if (e.Number() != errc::kDeviceGone) return false;
  NoteEvent("the device has gone: " + ErrorText(e));
  CloseController();
  SetState("disconnected", "The device of " + Port() + " has gone (" + ErrorText(e) +
                               "). The dashboard looks for it once a second and streams again "
                               "when it is back.");
  return true;
}

void Station::TryReconnect(bool asked) {
  try {
    OpenController(asked || !options_.noReset, true);
  } catch (...) {
    CloseController();
    if (asked) throw;
    return;  // not back yet
  }
  NoteEvent("reconnected: the device is back");
  StationOperation op;
  op.action = "reconnect";
  op.state = "done";
  op.message = "the device is back";
  op.time = clock_.Now();
  {
    std::lock_guard lock(mutex_);
    operation_ = std::move(op);
  }
  SetState(wantStream_ ? "busy" : "paused", "");
}

void Station::ReadCalibration(Controller& c) {
  Json info = Json::MakeObject();
  std::string note;
  Units units = Units::Counts();
  info.Set("firmware_version", c.FirmwareVersion());
  // As the banner wrote it ("5.20"), which the number would show as 5.2.
  info.Set("firmware", session_ ? session_->FirmwareText() : std::string());
  if (c.FirmwareVersion() > 0.0) {
    info.Set("controller_version", static_cast<int>(c.ControllerVersion()));
    FrameCalibration::Read(c).AddTo(info);
    try {
      std::array<double, 6> transform{};
      c.ToolFrameData(transform);
      Json values = Json::MakeArray();
      for (double v : transform) values.Push(v);
      info.Set("transform", values);
    } catch (const automation::Error&) {
      // A frame without counts per unit has no transform in units: none is shown.
      info.Set("transform", Json());
    }
    if (unitsKind_ == Units::Kind::kCalibrated) {
      try {
        units = Units::Calibrated(c);
      } catch (const automation::Error& e) {
        note = "Shown in counts: " + e.Description();
      }
    }
  } else {
    note =
        "Opened without a restart (--no-reset): the firmware and the calibration are unknown, "
        "so the values are shown in counts. Restart the controller to read them.";
  }
  const std::string key = UnitsKey(units);
  std::shared_ptr<Recorder> recorder = CurrentRecorder();
  const bool recording = recorder && recorder->Recording();
  bool changed = false;
  {
    std::lock_guard lock(mutex_);
    changed = key != unitsKey_;
  }
  // Every record of the old units reaches the recording before the history forgets them.
  if (changed && recording) recorder->CatchUp();
  {
    std::lock_guard lock(mutex_);
    info_ = std::move(info);
    note_ = note;
    if (changed) {
      // Records of other units would be drawn and saved as if in these: start afresh.
      units_ = units;
      unitsKey_ = key;
      ++epoch_;
      records_.Clear();
    }
  }
  changes_.Note();
  ReadDescription(c);
  if (changed && recording) {
    RecordingPart part;
    {
      std::lock_guard lock(mutex_);
      part.description = description_;
      part.description.insert(part.description.begin() + 1,
                              StartLine(clock_.WallTime(recordingOrigin_)));
      part.units = units_;
      part.epoch = epoch_;
      part.firstRecord = records_.Next();
    }
    recorder->NextPart(part, "the records are in " + UnitsWords(units) + " from here on");
  }
}

void Station::ReadDescription(Controller& c) {
  std::vector<std::string> lines;
  Units units = Units::Counts();
  {
    std::lock_guard lock(mutex_);
    units = units_;
  }
  try {
    lines = RecordingHeader({{*session_, c, units}}, kTimeMeaning);
  } catch (const automation::Error& e) {
    lines = {"# brellix dashboard recording; the lines that start with # describe it",
             "# time: " + std::string(kTimeMeaning), "# port: " + Port(),
             "# description: unknown: " + ErrorText(e)};
  }
  {
    std::lock_guard lock(mutex_);
    description_ = std::move(lines);
  }
}

}  // namespace brellix::cli::dashboard
