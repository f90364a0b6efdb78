// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/Station.h"

#include <algorithm>

#include "Output.h"
#include "brellix/ErrorNumbers.h"
#include "dashboard/PageUserInterface.h"
#include "dashboard/RecordRate.h"

namespace brellix::cli::dashboard {
namespace {

// Runs one controller on a thread that alternates between streaming records into a ring and doing
// one queued request at a time. Callers on other threads go through Submit, which puts a request
// in the queue and raises interrupt_ so that the stream loop leaves after the record it is
// reading. The outcome goes into the operation and state that Describe shows, with a note to
// changes_ for each change, and into the running recording as an event line. mutex_ guards all
// that the threads share, while the controller and its session stay with the station's thread.
// Start comes first; Stop must come before Join, which waits for the thread to end.
constexpr std::size_t kMaxWaitingRequests = 8;

struct ActionNameEntry {
  StationAction action;
  const char* name;
};
constexpr ActionNameEntry kActionNames[] = {
    {StationAction::kBias, "bias"},
    {StationAction::kUnbias, "unbias"},
    {StationAction::kPause, "pause"},
    {StationAction::kResume, "resume"},
    {StationAction::kRestart, "restart"},
    {StationAction::kReadPeaks, "read-peaks"},
    {StationAction::kClearPeaks, "clear-peaks"},
    {StationAction::kStopRecording, "stop-recording"},
};

// The states in which nothing can be asked of the controller itself. A request made while
// it opens waits for the opening.
bool Unopened(const std::string& state) {
  return state == "failed" || state == "disconnected" || state == "closed";
}

}  // namespace

std::optional<StationAction> ParseAction(const std::string& name) {
  for (const auto& entry : kActionNames) {
    if (name == entry.name) return entry.action;
  }
  return std::nullopt;
}

const char* ActionName(StationAction action) {
  for (const auto& entry : kActionNames) {
    if (entry.action == action) return entry.name;
  }
  // Reached by an action that has no row in kActionNames. A new StationAction needs one, or
  // ParseAction never finds it and its operations carry an empty name.
  return "";
}

Station::Station(int index, GlobalOptions options, const HostClock& clock, PageBoard& board,
                 Changes& changes, std::size_t capacity, double answerTimeoutSeconds,
                 std::string recordFolder)
    : index_(index),
      options_(std::move(options)),
      clock_(clock),
      board_(board),
      changes_(changes),
      answerTimeoutSeconds_(answerTimeoutSeconds),
      recordFolder_(std::move(recordFolder)),
      records_(capacity) {
  Json key = Json::MakeObject();
  units_.Describe(key);
  unitsKey_ = key.Dump();
}

Station::~Station() {
  // Both are needed, in this order: the thread ends only once stop_ is set, and destroying a
  // std::thread that is still joinable terminates the program.
  Stop();
  Join();
}

void Station::Start() {
  thread_ = std::thread([this] { Run(); });
}

void Station::Stop() {
  {
    // Set under the lock, so that WaitForRequest cannot test its condition, miss the change and
    // then sleep through the notification. The stream loop does not look at stop_, hence
    // interrupt_ as well.
    std::lock_guard lock(mutex_);
    stop_ = true;
    interrupt_ = true;
  }
  requested_.notify_all();
}

void Station::Join() {
  // Not joinable when the thread was never started or has been joined already, so the destructor
  // may follow an explicit Join.
  if (thread_.joinable()) thread_.join();
}

Submitted Station::Submit(StationAction action) {
  Request request;
  request.action = action;
  return Queue(std::move(request));
}

Submitted Station::Submit(SettingChange change) {
  Request request;
  request.setting = std::move(change);
  return Queue(std::move(request));
}

Submitted Station::Submit(RecordingStart recording) {
  Request request;
  request.recording = recording;
  return Queue(std::move(request));
}

// The caller holds mutex_. The first rule that applies gives the reason, so the order of the tests
// decides what the page is told.
std::string Station::RefusalLocked(const Request& request) const {
  if (request.transfer) return TransferRefusalLocked();
  if (stop_) return "the dashboard is stopping";
  if (transfer_) {
    return std::string(TransferWords(*transfer_)) + " runs on " + Port() + ": wait for it to end";
  }
  // The request being performed has left the queue already and does not count: with 8 waiting
  // behind it, the next one is refused.
  if (requests_.size() >= kMaxWaitingRequests)
    return "the controller has too many requests waiting";
  if (request.recording) {
    // A recording may start while the controller is away: its description is the last one read.
    if (recorder_ && recorder_->Recording()) return "a recording runs already: stop it first";
    if (description_.empty()) return "the controller has not been open yet: restart it first";
    return "";
  }
  const bool action = !request.setting;
  // Taken in whatever state the controller is in, since a recording can outlive the connection.
  if (action && request.action == StationAction::kStopRecording) return "";
  if (action && request.action == StationAction::kRestart) {
    return state_ == "opening" ? "the controller is opening" : "";
  }
  // Tested before Unopened, which also matches this state but would tell the page to restart.
  if (state_ == "disconnected") {
    return "the controller is disconnected: it streams again by itself when its device is back";
  }
  if (Unopened(state_)) return "the controller is not open: restart it first";
  return "";
}

Submitted Station::Queue(Request request) {
  Submitted submitted;
  {
    // The check and the push share one lock, so two callers cannot both take the last free place.
    std::lock_guard lock(mutex_);
    submitted.refusal = RefusalLocked(request);
    if (!submitted.refusal.empty()) return submitted;
    // Numbers start at 1, which leaves 0 to mean refused; a refusal uses up no number.
    submitted.id = request.id = nextRequest_++;
    // Marked when queued, not when started: from here on new requests are refused, while those
    // already ahead in the queue are still done first.
    if (request.transfer) transfer_ = request.transfer->kind;
    requests_.push_back(std::move(request));
    // Raised under the same lock as the push. WaitForRequest recomputes it under that lock, so it
    // cannot clear the flag and leave this request waiting behind the stream.
    interrupt_ = true;
  }
  requested_.notify_all();
  return submitted;
}

void Station::SetState(const std::string& state, const std::string& message) {
  {
    std::lock_guard lock(mutex_);
    if (state_ == state && message_ == message) return;
    state_ = state;
    message_ = message;
    // A stream stopped only for a request goes on afterwards: its rate still counts the
    // records before the request. Any other state ends the stream and its rate.
    if (state != "streaming" && state != "busy") streamStart_.reset();
  }
  changes_.Note();
}

// The action is looked at last because each request has one: it defaults to kResume, so a setting
// would otherwise be named "resume".
std::string Station::RequestName(const Request& request) const {
  if (request.transfer) return TransferName(request.transfer->kind);
  if (request.setting) return "set " + request.setting->name;
  if (request.recording) return "start-recording";
  return ActionName(request.action);
}

void Station::SetOperation(const Request& request, const std::string& state,
                           const std::string& message, Json result) {
  StationOperation op;
  op.id = request.id;
  op.action = RequestName(request);
  if (request.transfer) {
    const TransferRequest& t = *request.transfer;
    op.file = t.file->GivenName();
    if (t.kind == TransferKind::kDownload) {
      op.encoding = t.encoding;
      op.frame = t.frame;
    }
  }
  op.state = state;
  op.message = message;
  op.result = std::move(result);
  op.time = clock_.Now();
  // The recording notes each request as it ends, and a long operation also as it starts.
  if (!request.recording && (state != "running" || request.transfer)) {
    std::string event = op.action;
    if (request.setting) event += " " + request.setting->value;
    if (op.file) event += " of " + *op.file;
    // Changing units to cal gives "set units cal: done"; a bias that fails gives "bias: failed - "
    // and the reason. NoteEvent locks mutex_ itself, so it must come before the lock below.
    NoteEvent(event + ": " + state + (message.empty() ? "" : " - " + message));
  }
  {
    std::lock_guard lock(mutex_);
    operation_ = std::move(op);
  }
  changes_.Note();
}

void Station::NoteEvent(const std::string& text) {
  std::uint64_t next = 0;
  std::shared_ptr<Recorder> recorder;
  {
    std::lock_guard lock(mutex_);
    // The number the next record will get, which places the event after all records read so far.
    // The copied pointer keeps the recorder alive once the lock is released.
    next = records_.Next();
    recorder = recorder_;
  }
  // The recorder reads the history under its own lock: it is never called under this one.
  if (recorder) recorder->Event(clock_.Now(), next, text);
}

bool Station::Recording() const {
  std::lock_guard lock(mutex_);
  return recorder_ && recorder_->Recording();
}

bool Station::Opened() const {
  std::lock_guard lock(mutex_);
  return state_ != "opening";
}

std::shared_ptr<Recorder> Station::CurrentRecorder() const {
  std::lock_guard lock(mutex_);
  return recorder_;
}

void Station::Run() {
  // A failed opening does not end the thread: the loop below waits for requests, and a restart is
  // still accepted in the failed state.
  try {
    OpenController(!options_.noReset, false);
  } catch (const automation::Error& e) {
    CloseController();
    SetState("failed", "Opening " + Port() + " failed: " + ErrorText(e));
  } catch (const std::exception& e) {
    CloseController();
    SetState("failed", "Opening " + Port() + " failed: " + e.what());
  }
  for (;;) {
    // Each round performs one request at most. While more are waiting interrupt_ stays set, so a
    // stream entered between two of them leaves before reading a record.
    if (controller_ && wantStream_) StreamUntilAsked(*controller_);
    // False only when stop_ is set; requests still queued then are dropped.
    if (!WaitForRequest()) break;
  }
  if (std::shared_ptr<Recorder> recorder = CurrentRecorder()) {
    recorder->Stop("the dashboard stopped");
  }
  CloseController();
  SetState("closed", "");
}

void Station::StreamUntilAsked(Controller& c) {
  SetState("streaming", "");
  {
    std::lock_guard lock(mutex_);
    // Still set after a request interrupted the stream, and empty after a pause or a failure, when
    // the rate starts afresh.
    if (!streamStart_) streamStart_ = clock_.Now();
  }
  try {
    WhileStreaming(c, [&] {
      while (!interrupt_) {
        c.ReadStreaming();
        StampedSample stamped{clock_.Now(), LastSample(c)};
        // Locked for the push alone, so Describe and RecordsFrom do not wait while a record is
        // being read.
        std::lock_guard lock(mutex_);
        records_.Push(stamped);
        ++total_;
      }
    });
  } catch (const automation::Error& e) {
    if (LostDevice(e)) return;
    // Without this, Run would start the failed stream again on its next round.
    wantStream_ = false;
    NoteEvent("the stream stopped: " + ErrorText(e));
    SetState("stopped", "The stream stopped: " + ErrorText(e));
    return;
  } catch (const std::exception& e) {
    wantStream_ = false;
    NoteEvent(std::string("the stream stopped: ") + e.what());
    SetState("stopped", std::string("The stream stopped: ") + e.what());
    return;
  }
  SetState(wantStream_ ? "busy" : "paused", "");
}

bool Station::WaitForRequest() {
  Request request{};
  {
    std::unique_lock lock(mutex_);
    // A streaming station comes back at once; an idle one waits for the page, and a
    // disconnected one looks for its device meanwhile.
    auto ready = [&] { return stop_ || !requests_.empty() || (controller_ && wantStream_); };
    if (state_ == "disconnected") {
      // False means the period passed with nothing to do. The lock is released before the search
      // because mutex_ is not recursive and SetState takes it.
      if (!requested_.wait_for(lock, kReconnectPeriod, ready)) {
        lock.unlock();
        TryReconnect(false);
        return true;
      }
    } else {
      requested_.wait(lock, ready);
    }
    if (stop_) return false;
    if (requests_.empty()) {
      // Woken only to stream: a flag left set would end the stream loop before its first record.
      interrupt_ = false;
      return true;
    }
    request = std::move(requests_.front());
    requests_.pop_front();
    // With two requests queued it stays set after the first is taken; with one it clears and the
    // stream can go on.
    interrupt_ = stop_ || !requests_.empty();
  }
  if (request.transfer) {
    PerformTransfer(request);
  } else {
    Perform(request);
  }
  // Files the page sent for the dialogs of this request go with it.
  if (ui_) ui_->ReleaseUploads();
  {
    // Released only after the transfer has ended and its uploads are let go; until then
    // RefusalLocked turns other requests away.
    std::lock_guard lock(mutex_);
    if (request.transfer) transfer_.reset();
  }
  changes_.Note();
  return true;
}

void Station::Perform(const Request& request) {
  SetOperation(request, "running", "");
  std::string outcome;
  bool gone = false;
  try {
    if (request.setting) {
      PerformSetting(*request.setting);
    } else if (request.recording) {
      PerformRecording(*request.recording);
    } else {
      PerformAction(request.action);
    }
  } catch (const automation::Error& e) {
    outcome = ErrorText(e);
    gone = e.Number() == errc::kDeviceGone;
    if (gone) LostDevice(e);
  } catch (const std::exception& e) {
    outcome = e.what();
  }
  // An empty outcome stands for success, as only the handlers above fill it.
  if (outcome.empty()) {
    SetOperation(request, "done", "");
    return;
  }
  SetOperation(request, "failed", outcome);
  // Only a failed restart whose device is still there goes further.
  if (gone || request.setting || request.recording || request.action != StationAction::kRestart) {
    return;  // the stream goes on as it was
  }
  if (!controller_) {
    // A disconnected state must stay: WaitForRequest looks for the device in that state alone.
    if (state_ != "disconnected") SetState("failed", "Opening " + Port() + " failed: " + outcome);
  } else {
    // What a failed restart left in the controller is not known: nothing streams until asked.
    wantStream_ = false;
    SetState("stopped", "The restart failed: " + outcome);
  }
}

Json Station::Describe() const {
  std::lock_guard lock(mutex_);
  Json out = Json::MakeObject();
  out.Set("index", index_);
  out.Set("port", Port());
  out.Set("state", state_);
  out.Set("message", message_);
  out.Set("note", note_);
  out.Set("epoch", static_cast<long long>(epoch_));
  Json units = Json::MakeObject();
  units_.Describe(units);
  out.Set("units", units);
  out.Set("info", info_);
  out.Set("settings", settings_);
  out.Set("peaks", peaks_);
  Json op;
  if (operation_) {
    op = Json::MakeObject();
    op.Set("id", static_cast<long long>(operation_->id));
    op.Set("action", operation_->action);
    if (operation_->file) {
      op.Set("file", *operation_->file);
      // The operation keeps its name but not its kind, so a download is recognised by name.
      if (operation_->action == TransferName(TransferKind::kDownload)) {
        op.Set("encoding", operation_->encoding);
        op.Set("frame", operation_->frame);
      }
    }
    op.Set("state", operation_->state);
    op.Set("message", operation_->message);
    op.Set("result", operation_->result);
    op.Set("time", operation_->time);
  }
  out.Set("operation", op);
  // Allowed under mutex_, unlike Event: the recorder describes itself from a copy that has its own
  // lock.
  out.Set("recording", recorder_ ? recorder_->Describe() : Json());
  out.Set("capacity", static_cast<long long>(records_.Capacity()));
  out.Set("records_read", static_cast<long long>(total_));
  return out;
}

std::optional<StationOperation> Station::LastOperation() const {
  std::lock_guard lock(mutex_);
  return operation_;
}

Station::Batch Station::RecordsFrom(std::uint64_t from, std::size_t limit) const {
  std::lock_guard lock(mutex_);
  Batch batch;
  batch.epoch = epoch_;
  // With 1250 records pushed into a ring of 1000, the oldest held is 250. Asking from 100 with a
  // limit of 50 returns 250 to 299 and sets first to 250, which shows the caller that 150 were
  // missed.
  batch.first = std::max(from, records_.First());
  batch.records = records_.From(from, limit);
  batch.units = units_;
  batch.rate = RecordRate::Of(records_, streamStart_, clock_.Now());
  batch.total = total_;
  return batch;
}

std::uint64_t Station::FirstSince(double time) const {
  std::lock_guard lock(mutex_);
  // Qualified because the member of the same name hides the free function.
  return dashboard::FirstSince(records_, time);
}

CsvWindow Station::Window(double seconds, std::size_t headRecords) const {
  std::lock_guard lock(mutex_);
  CsvWindow window;
  window.description = description_;
  window.units = units_;
  window.epoch = epoch_;
  window.to = records_.Next();
  // With no records held, the window stays empty (from equals to) and counts as cut short.
  window.from = window.to;
  window.cutShort = true;
  if (records_.Size() > 0) {
    const double newest = records_.At(records_.Next() - 1).time;
    // `seconds` must not be negative: then the newest record itself qualifies, and window.from is
    // a number the ring holds, as At requires.
    window.from = dashboard::FirstSince(records_, newest - seconds);
    window.heldSeconds = newest - records_.At(window.from).time;
    // The oldest record held came after the start of the span asked for.
    window.cutShort =
        window.from == records_.First() && records_.At(window.from).time > newest - seconds;
    window.head = records_.From(window.from, headRecords);
  }
  return window;
}

}  // namespace brellix::cli::dashboard
