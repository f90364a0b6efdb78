// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HostClock.h"
#include "Json.h"
#include "Records.h"
#include "Session.h"
#include "Settings.h"
#include "dashboard/Changes.h"
#include "dashboard/PageBoard.h"
#include "dashboard/RecordBatch.h"
#include "dashboard/Recorder.h"
#include "dashboard/Ring.h"
#include "dashboard/Transfer.h"

namespace brellix::cli::dashboard {

// What the page may ask of a controller. Each is done on the controller's own thread between
// two records: the stream is stopped, the request done, and the stream started again.
enum class StationAction {
  kBias,
  kUnbias,
  kPause,
  kResume,
  kRestart,
  kReadPeaks,
  kClearPeaks,
  kStopRecording
};

// "bias", "unbias", "pause", "resume", "restart", "read-peaks", "clear-peaks", "stop-recording".
std::optional<StationAction> ParseAction(const std::string& name);
const char* ActionName(StationAction action);

// A setting the page changes, understood by the same checks as `brellix set` before it is
// queued; "units" (counts or cal) is the page's own, how the records are shown and recorded.
struct SettingChange {
  std::string name;
  std::string value;
  SettingAction apply;  // empty for "units"
};
// The settings the page offers.
const std::vector<std::string>& PageSettings();
// Checks `value` for the setting `name` as `brellix set` would: a UsageError says what is wrong.
SettingChange PrepareSetting(const std::string& name, const std::string& value);

// A recording to start: in which form, and from which instant its times count.
struct RecordingStart {
  RecordFormat format = RecordFormat::kCsv;
  double origin = 0.0;  // host time
};

// A request taken (its operation number), or refused for a reason the page is told.
struct Submitted {
  std::uint64_t id = 0;  // 0: refused
  std::string refusal;
};

class PageUserInterface;

// The last request the page made of a controller: what, on which file for a long operation,
// and how it stands ("running", "done", "failed") with a line that says why, and when it ended.
struct StationOperation {
  std::uint64_t id = 0;
  std::string action;
  std::string state;
  std::string message;
  std::optional<std::string> file;  // a long operation's, as the page named it
  std::string encoding;             // a download's
  int frame = -1;                   // a download's
  Json result;                      // a long operation's outcome, null before it ends
  double time = 0.0;                // host time of the last change
};

// The records of a CSV download: what describes them, and which of them the last seconds
// asked for are.
struct CsvWindow {
  std::vector<std::string> description;
  Units units = Units::Counts();
  std::uint64_t epoch = 0;
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  double heldSeconds = 0.0;  // the span of the records in the window
  // The history reaches back less far than was asked: the window is all it holds.
  bool cutShort = false;
  // Its first records, taken with the window: the oldest are the first to be overwritten.
  std::vector<StampedSample> head;
};

// One controller of the dashboard: opened and restarted through a Session as every command
// opens one, then streamed on a thread of its own that alone talks to it. Its last records
// are kept in a ring of fixed size for the page, the CSV download and the recorder. A device
// that goes away (unplugged) leaves it disconnected: it looks for the device once a second and
// streams again by itself when it is back.
class Station {
 public:
  // How often a disconnected controller is looked for.
  static constexpr std::chrono::seconds kReconnectPeriod{1};

  Station(int index, GlobalOptions options, const HostClock& clock, PageBoard& board,
          Changes& changes, std::size_t capacity, double answerTimeoutSeconds,
          std::string recordFolder = ".");
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  void Start();
  // Asks the thread to stop the stream, end a recording, close the port and end; Join waits.
  void Stop();
  void Join();

  int Index() const { return index_; }
  const std::string& Port() const { return options_.port; }

  // Queues a request from the page. Refused while too many wait, while a long operation
  // waits or runs (it has the controller until it ends), and what needs the controller while
  // it is not open.
  Submitted Submit(StationAction action);
  Submitted Submit(SettingChange change);
  Submitted Submit(RecordingStart recording);
  // Queues a long operation. Refused while the controller is not open, and while another one
  // waits or runs on it.
  Submitted Submit(TransferRequest transfer);
  // Why a long operation would be refused now; empty when it would be taken.
  std::string TransferRefusal() const;
  // The long operation that waits or runs on this controller, if one does.
  std::optional<TransferKind> Transfer() const;
  // A recording runs.
  bool Recording() const;
  // The first opening is over, however it went.
  bool Opened() const;

  // The controller's state for the page: what it is, how it is calibrated, what it does now.
  Json Describe() const;
  // The request made last, if one was.
  std::optional<StationOperation> LastOperation() const;

  using Batch = RecordBatch;
  // Records from number `from` on (at most `limit`).
  Batch RecordsFrom(std::uint64_t from, std::size_t limit) const;
  // The number of the first record held that arrived at `time` or later.
  std::uint64_t FirstSince(double time) const;
  // The records of the last `seconds` before the newest one, for a CSV download, with the
  // first `headRecords` of them.
  CsvWindow Window(double seconds, std::size_t headRecords) const;

 private:
  struct Request {
    std::uint64_t id = 0;
    StationAction action = StationAction::kResume;
    std::optional<TransferRequest> transfer;  // a long operation instead of the action
    std::optional<SettingChange> setting;     // or a setting
    std::optional<RecordingStart> recording;  // or a recording to start
  };

  void Run();
  // Opens the port (restarted when `reset`); the restart's questions go to the page when
  // `inPage`, else to the terminal as for every command.
  void OpenController(bool reset, bool inPage);
  void CloseController();
  void ReadCalibration(Controller& c);
  void ReadSettings(Controller& c);
  void StreamUntilAsked(Controller& c);
  // Handles a failure of the controller's line: true when its device has gone (the station
  // is then disconnected), false for any other failure.
  bool LostDevice(const automation::Error& e);
  void TryReconnect(bool asked);
  void Perform(const Request& request);
  void PerformAction(StationAction action);
  void PerformSetting(const SettingChange& change);
  void PerformRecording(const RecordingStart& start);
  void PerformTransfer(const Request& request);
  // Restarts the controller after `what` left it unable to stream as it was; empty when that
  // went well, else why not (nothing streams then until the page asks).
  std::string RestartAfter(const std::string& what);
  bool WaitForRequest();
  Submitted Queue(Request request);
  // Why `request` cannot be taken now; empty when it can.
  std::string RefusalLocked(const Request& request) const;
  std::string TransferRefusalLocked() const;
  void SetState(const std::string& state, const std::string& message);
  void SetOperation(const Request& request, const std::string& state, const std::string& message,
                    Json result = Json());
  // An event of the run, for the recording.
  void NoteEvent(const std::string& text);
  // Recomputes what describes the records (the # lines of a recording).
  void ReadDescription(Controller& c);
  std::shared_ptr<Recorder> CurrentRecorder() const;
  std::string RequestName(const Request& request) const;

  const int index_;
  const GlobalOptions options_;
  const HostClock& clock_;
  PageBoard& board_;
  Changes& changes_;
  const double answerTimeoutSeconds_;
  const std::string recordFolder_;

  // The station's thread alone uses these.
  std::unique_ptr<Session> session_;
  Controller* controller_ = nullptr;
  std::shared_ptr<PageUserInterface> ui_;
  bool wantStream_ = true;
  Units::Kind unitsKind_ = Units::Kind::kCalibrated;

  mutable std::mutex mutex_;  // everything below
  std::condition_variable requested_;
  std::deque<Request> requests_;
  std::optional<TransferKind> transfer_;  // waiting or running
  std::uint64_t nextRequest_ = 1;
  bool stop_ = false;
  std::string state_ = "opening";
  std::string message_;
  Json info_;      // null until read
  Json settings_;  // null until read
  Json peaks_;     // null until read
  std::optional<StationOperation> operation_;
  std::string note_;
  Units units_ = Units::Counts();
  std::string unitsKey_;
  std::uint64_t epoch_ = 1;
  Ring<StampedSample> records_;
  std::uint64_t total_ = 0;
  std::optional<double> streamStart_;  // host time the running stream started at
  std::vector<std::string> description_;
  std::shared_ptr<Recorder> recorder_;  // the last recording, running or ended
  double recordingOrigin_ = 0.0;

  std::atomic<bool> interrupt_{false};  // a request or Stop waits: leave the stream
  std::thread thread_;
};

}  // namespace brellix::cli::dashboard
