// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The short requests of the page to a dashboard controller: bias, pause, restart, the settings
// and peaks of the settings panel, and the recording's start and stop.
#include <algorithm>
#include <stdexcept>

#include "HostClock.h"
#include "Output.h"
#include "RecordingHeader.h"
#include "dashboard/RecordRate.h"
#include "dashboard/Station.h"

namespace brellix::cli::dashboard {
namespace {

const std::vector<std::string> kPageSettings = {
    "sample-frequency", "averaging", "filter-clock", "active-frame", "collect-peaks", "units",
};

Controller& Open(Controller* c) {
  if (c == nullptr) throw std::runtime_error("the controller is not open: restart it");
  return *c;
}

}  // namespace

const std::vector<std::string>& PageSettings() {
  return kPageSettings;
}

SettingChange PrepareSetting(const std::string& name, const std::string& value) {
  SettingChange change;
  change.name = name;
  change.value = value;
  if (std::find(kPageSettings.begin(), kPageSettings.end(), name) == kPageSettings.end()) {
    std::string known;
    for (const std::string& s : kPageSettings) known += (known.empty() ? "" : ", ") + s;
    throw UsageError("the page does not change '" + name + "'; it changes " + known);
  }
  if (name == "units") {
    if (value != "counts" && value != "cal") {
      throw UsageError("units takes counts or cal, not '" + value + "'");
    }
    return change;
  }
  change.apply = FindSetting(name).prepare(value);
  return change;
}

void Station::ReadSettings(Controller& c) {
  Json settings = Json::MakeObject();
  for (const std::string& name : kPageSettings) {
    if (name == "units") continue;
    try {
      settings.Set(name, FindSetting(name).get(c).json);
    } catch (const automation::Error&) {
      settings.Set(name, Json());  // not known: the page shows it as such
    }
  }
  settings.Set("units", unitsKind_ == Units::Kind::kCalibrated ? "cal" : "counts");
  {
    std::lock_guard lock(mutex_);
    settings_ = std::move(settings);
  }
  changes_.Note();
}

void Station::PerformAction(StationAction action) {
  switch (action) {
    case StationAction::kPause:
      Open(controller_);
      wantStream_ = false;
      SetState("paused", "");
      return;
    case StationAction::kResume:
      Open(controller_);
      wantStream_ = true;
      return;
    case StationAction::kBias:
    case StationAction::kUnbias: {
      Controller& c = Open(controller_);
      const bool bias = action == StationAction::kBias;
      if (bias) {
        c.Bias();
      } else {
        c.UnBias();
      }
      session_->NoteBias(bias ? "bias" : "unbias");
      ReadDescription(c);  // a recording started later says whether a bias holds
      return;
    }
    case StationAction::kRestart:
      if (state_ == "disconnected") {
        TryReconnect(true);
        return;
      }
      // The port is closed and opened again: a device that went away and came back on the
      // same path is found again, where a restart on the old port would fail each time.
      SetState("restarting", "");
      OpenController(true, true);
      wantStream_ = true;
      return;
    case StationAction::kReadPeaks:
    case StationAction::kClearPeaks: {
      Controller& c = Open(controller_);
      const bool collecting = c.CollectPeaks();
      Json peaks = Json::MakeObject();
      peaks.Set("collect_peaks", collecting);
      if (action == StationAction::kClearPeaks) {
        c.ClearPeaks();
        peaks.Set("cleared", true);
      } else if (!collecting) {
        std::lock_guard lock(mutex_);
        peaks_ = std::move(peaks);
        // Without collection the controller's peaks are no peaks of the load.
        throw std::runtime_error(
            "peak collection is off, so there are no peaks to read: turn Collect peaks on");
      } else {
        c.ReadPeakData();
        Sample low;
        Sample high;
        low.counts = {c.MinFx(), c.MinFy(), c.MinFz(), c.MinTx(), c.MinTy(), c.MinTz()};
        high.counts = {c.MaxFx(), c.MaxFy(), c.MaxFz(), c.MaxTx(), c.MaxTy(), c.MaxTz()};
        Units units = Units::Counts();
        {
          std::lock_guard lock(mutex_);
          units = units_;
        }
        Json minima = Json::MakeArray();
        Json maxima = Json::MakeArray();
        for (int axis = 0; axis < 6; ++axis) {
          minima.Push(units.Value(low, axis));
          maxima.Push(units.Value(high, axis));
        }
        peaks.Set("min", minima);
        peaks.Set("max", maxima);
        Json described = Json::MakeObject();
        units.Describe(described);
        peaks.Set("units", described);
        peaks.Set("time", clock_.Now());
      }
      std::lock_guard lock(mutex_);
      peaks_ = std::move(peaks);
      return;
    }
    case StationAction::kStopRecording: {
      std::shared_ptr<Recorder> recorder = CurrentRecorder();
      if (!recorder || !recorder->Recording()) throw std::runtime_error("no recording runs");
      recorder->Stop("stopped from the page");
      return;
    }
  }
}

void Station::PerformSetting(const SettingChange& change) {
  Controller& c = Open(controller_);
  if (change.name == "units") {
    unitsKind_ = change.value == "cal" ? Units::Kind::kCalibrated : Units::Kind::kCounts;
    ReadCalibration(c);
  } else {
    change.apply(c);
    // Another tool frame has its own calibration; every setting shows in the recording's
    // description.
    if (change.name == "active-frame") {
      ReadCalibration(c);
    } else {
      ReadDescription(c);
    }
  }
  ReadSettings(c);
}

void Station::PerformRecording(const RecordingStart& start) {
  if (controller_) ReadDescription(*controller_);  // the description as things stand now
  RecordingPart part;
  {
    std::lock_guard lock(mutex_);
    part.description = description_;
    part.units = units_;
    part.epoch = epoch_;
    // Records that came after the request, before the stream stopped for it, belong to it.
    part.firstRecord = dashboard::FirstSince(records_, start.origin);
  }
  part.description.insert(part.description.begin() + 1, StartLine(clock_.WallTime(start.origin)));
  const std::string stem =
      "brellix-" + std::to_string(index_) + "-" + UtcText(clock_.WallTime(start.origin), true);
  auto recorder = std::make_shared<Recorder>(
      recordFolder_, stem, start.format, start.origin, std::move(part),
      [this](std::uint64_t from, std::size_t limit) { return RecordsFrom(from, limit); },
      [this] { changes_.Note(); });
  {
    std::lock_guard lock(mutex_);
    recorder_ = recorder;
    recordingOrigin_ = start.origin;
  }
  changes_.Note();
}

}  // namespace brellix::cli::dashboard
