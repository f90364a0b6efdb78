/*
 * Runs one controller on a thread of its own and lets other threads ask things of it. Run opens
 * the port, then alternates between StreamUntilAsked, which fills the ring, and WaitForRequest,
 * which carries out one queued request at a time. Callers hand work over through Queue, which
 * stores it under mutex_ and raises interrupt_ so that the streaming loop returns. Results travel
 * back as state, operation, units and records, written and read under that same mutex. controller_
 * and wantStream_ have no lock, so they must stay with the station's thread.
 */
#include "dashboard/Station.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "Output.h"
#include "dashboard/PageUserInterface.h"
#include "dashboard/RecordRate.h"

namespace brellix::cli::dashboard {
namespace {

// Counts only requests still in the queue; the one being carried out has already been taken off
// it.
constexpr std::size_t kMaxWaitingRequests = 8;

struct ActionNameEntry {
  StationAction action;
  const char* name;
};
constexpr ActionNameEntry kActionNames[] = {
    {StationAction::kBias, "bias"},       {StationAction::kUnbias, "unbias"},
    {StationAction::kPause, "pause"},     {StationAction::kResume, "resume"},
    {StationAction::kRestart, "restart"},
};

// Controllers open all at once, except where the restart may ask at the terminal (corrupted
// memory, say), so that its questions come one port at a time and not garbled together, and
// for the simulator inside this program, whose ports note their newest model in one place.
std::mutex openingOneAtATime;

// The simulator is tested first, so its ports open alone even with --yes or --no. Otherwise a port
// opens alone only when no answer was given in advance and /dev/tty can be opened, which means
// there is a terminal to ask at. O_NOCTTY keeps the probe from acquiring a controlling terminal.
bool OpensAlone(const GlobalOptions& options) {
  if (options.port.starts_with("sim:")) return true;
  if (options.yes || options.no) return false;
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Two sets of units count as the same when their descriptions dump to the same text;
// ReadCalibration relies on this to decide whether the records held can be kept.
std::string UnitsKey(const Units& units) {
  Json description = Json::MakeObject();
  units.Describe(description);
  return description.Dump();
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
  return "";
}

Station::Station(int index, GlobalOptions options, const HostClock& clock, PageBoard& board,
                 Changes& changes, std::size_t capacity, double answerTimeoutSeconds)
    : index_(index),
      options_(std::move(options)),
      clock_(clock),
      board_(board),
      changes_(changes),
      answerTimeoutSeconds_(answerTimeoutSeconds),
      records_(capacity) {
  // The key must match units_ from the start, so that a first calibration read as counts does not
  // look like a change and raise the epoch.
  unitsKey_ = UnitsKey(units_);
}

// Both steps are needed: destroying a std::thread that is still joinable ends the program, and
// Join without Stop would wait for a loop that has no other way out.
Station::~Station() {
  Stop();
  Join();
}

void Station::Start() {
  thread_ = std::thread([this] { Run(); });
}

void Station::Stop() {
  {
    // Setting stop_ under the mutex keeps the wake-up from falling between the waiter's check and
    // its sleep. interrupt_ is for the streaming loop, which does not wait on requested_.
    std::lock_guard lock(mutex_);
    stop_ = true;
    interrupt_ = true;
  }
  requested_.notify_all();
}

void Station::Join() {
  // The check makes a second Join harmless, such as the destructor's after an explicit one, and
  // also a Join without a Start.
  if (thread_.joinable()) thread_.join();
}

Submitted Station::Submit(StationAction action) {
  Request request;
  request.action = action;
  return Queue(std::move(request));
}

// Both kinds of Submit end here, and the checks and the insertion share one lock, so no other
// request can slip in between. Ids start at 1, which leaves 0 to mean refused.
Submitted Station::Queue(Request request) {
  Submitted submitted;
  {
    std::lock_guard lock(mutex_);
    if (stop_) {
      submitted.refusal = "the dashboard is stopping";
    } else if (transfer_) {
      submitted.refusal =
          std::string(TransferWords(*transfer_)) + " runs on " + Port() + ": wait for it to end";
    } else if (requests_.size() >= kMaxWaitingRequests) {
      submitted.refusal = "the controller has too many requests waiting";
    } else if (request.transfer && (state_ == "opening" || state_ == "failed")) {
      submitted.refusal = "the controller is not open: restart it first";
    }
    if (!submitted.refusal.empty()) return submitted;
    submitted.id = request.id = nextRequest_++;
    // Marked when queued and not when begun, so that requests arriving while the transfer still
    // waits its turn are refused too.
    if (request.transfer) transfer_ = request.transfer->kind;
    requests_.push_back(std::move(request));
    interrupt_ = true;
  }
  requested_.notify_all();
  return submitted;
}

void Station::SetState(const std::string& state, const std::string& message) {
  {
    std::lock_guard lock(mutex_);
    state_ = state;
    message_ = message;
    // A stream stopped only for a request goes on afterwards: its rate still counts the
    // records before the request. Any other state ends the stream and its rate.
    if (state != "streaming" && state != "busy") streamStart_.reset();
  }
  changes_.Note();
}

void Station::SetOperation(const Request& request, const std::string& state,
                           const std::string& message, Json result) {
  // Encoding and frame are filled in for a download alone; the other operations keep the defaults,
  // and a plain action has no file either.
  StationOperation op;
  op.id = request.id;
  if (request.transfer) {
    const TransferRequest& t = *request.transfer;
    op.action = TransferName(t.kind);
    op.file = t.file->GivenName();
    if (t.kind == TransferKind::kDownload) {
      op.encoding = t.encoding;
      op.frame = t.frame;
    }
  } else {
    op.action = ActionName(request.action);
  }
  op.state = state;
  op.message = message;
  op.result = std::move(result);
  {
    std::lock_guard lock(mutex_);
    operation_ = std::move(op);
  }
  changes_.Note();
}

// A failed opening does not end the thread: when the port cannot be opened controller_ stays null,
// nothing streams, and the loop waits for a restart request, which tries the opening again.
void Station::Run() {
  try {
    OpenController();
  } catch (const automation::Error& e) {
    SetState("failed", "Opening " + Port() + " failed: " + ErrorText(e));
  } catch (const std::exception& e) {
    SetState("failed", "Opening " + Port() + " failed: " + e.what());
  }
  for (;;) {
    if (controller_ && wantStream_) {
      StreamUntilAsked(*controller_);
    }
    if (!WaitForRequest()) break;
  }
  // An exception that left the thread's function would end the whole program, so errors while
  // closing are dropped.
  try {
    session_.reset();  // closes the port
  } catch (...) {
  }
  SetState("closed", "");
}

void Station::OpenController() {
  // The old session goes first, since it holds the port that the new one is about to open.
  // controller_ is null until Open succeeds, and Perform tells by that whether a restart means
  // opening again or a reset.
  session_.reset();
  controller_ = nullptr;
  SetState("opening", "");
  std::unique_ptr<Session> session = std::make_unique<Session>(options_);
  Controller* c = nullptr;
  if (OpensAlone(options_)) {
    std::lock_guard lock(openingOneAtATime);
    c = &session->Open();
  } else {
    c = &session->Open();
  }
  HeadlessPolicy policy;
  policy.answerYes = options_.yes;
  if (!options_.repairFile.empty()) policy.openFile = options_.repairFile;
  // From here on the controller's questions and progress go to the page.
  ui_ = std::make_shared<PageUserInterface>(index_, Port(), board_, policy, answerTimeoutSeconds_);
  c->Ui(ui_);
  // Moving the pointer leaves the Session object where it is, so `c` stays valid.
  session_ = std::move(session);
  controller_ = c;
  ReadCalibration(*c);
  wantStream_ = true;
}

// Reads everything from the controller without the lock and takes it only to publish, so the page
// is not held up by slow answers. Has to run after each opening or restart, before streaming, so
// that new records are paired with the right units.
void Station::ReadCalibration(Controller& c) {
  Json info = Json::MakeObject();
  std::string note;
  Units units = Units::Counts();
  info.Set("firmware_version", c.FirmwareVersion());
  if (c.FirmwareVersion() > 0.0) {
    info.Set("controller_version", static_cast<int>(c.ControllerVersion()));
    info.Set("active_frame", static_cast<int>(c.ActiveFrame()));
    info.Set("frame_name", c.FrameName());
    info.Set("serial_number", c.SerialNumber());
    info.Set("force_units", c.ForceUnits());
    info.Set("torque_units", c.TorqueUnits());
    info.Set("distance_units", c.DistanceUnits());
    info.Set("counts_per_force", c.CountsPerForce());
    info.Set("counts_per_torque", c.CountsPerTorque());
    info.Set("max_force", static_cast<int>(c.MaxForce()));
    info.Set("max_torque", static_cast<int>(c.MaxTorque()));
    // A calibration that cannot be used is not fatal: when Calibrated throws, `units` still holds
    // counts and the note gives the reason.
    try {
      units = Units::Calibrated(c);
    } catch (const automation::Error& e) {
      note = "Shown in counts: " + e.Description();
    }
  } else {
    note =
        "Opened without a restart (--no-reset): the firmware and the calibration are unknown, "
        "so the values are shown in counts. Restart the controller to read them.";
  }
  std::string key = UnitsKey(units);
  {
    std::lock_guard lock(mutex_);
    info_ = std::move(info);
    note_ = note;
    // With an unchanged key the ring and the epoch survive a restart. Otherwise units, epoch and
    // ring change under one lock, so no Batch can mix old records with new units.
    if (key != unitsKey_) {
      // Records of other units would be drawn and saved as if in these: start afresh.
      units_ = units;
      unitsKey_ = key;
      ++epoch_;
      records_.Clear();
    }
  }
  changes_.Note();
}

void Station::StreamUntilAsked(Controller& c) {
  SetState("streaming", "");
  {
    std::lock_guard lock(mutex_);
    // Still set when the last stream was left only for a request, so the rate does not become
    // unknown for a quarter of a second after each one.
    if (!streamStart_) streamStart_ = clock_.Now();
  }
  try {
    WhileStreaming(c, [&] {
      // interrupt_ is looked at between records, so a request waits at least for the read in
      // progress.
      while (!interrupt_) {
        c.ReadStreaming();
        // The time is taken before the lock, so waiting for a reader of the ring does not delay
        // the stamp. This thread alone pushes, which keeps the stamps in the order of arrival that
        // FirstSince needs.
        StampedSample stamped{clock_.Now(), LastSample(c)};
        std::lock_guard lock(mutex_);
        records_.Push(stamped);
        ++total_;
      }
    });
  } catch (const automation::Error& e) {
    // Without this Run would start the faulty stream again at once, over and over; now it waits
    // for a request.
    wantStream_ = false;
    SetState("stopped", "The stream stopped: " + ErrorText(e));
    return;
  } catch (const std::exception& e) {
    wantStream_ = false;
    SetState("stopped", std::string("The stream stopped: ") + e.what());
    return;
  }
  SetState(wantStream_ ? "busy" : "paused", "");
}

// Carries out at most one request per call and returns false only when the station is to end.
bool Station::WaitForRequest() {
  Request request{};
  {
    std::unique_lock lock(mutex_);
    // A streaming station comes back at once; an idle one waits for the page.
    requested_.wait(lock,
                    [&] { return stop_ || !requests_.empty() || (controller_ && wantStream_); });
    // Stop goes before the queue: requests still waiting then are dropped.
    if (stop_) return false;
    if (requests_.empty()) {
      // Cleared under the mutex that Queue and Stop hold when they raise it, so a request arriving
      // now cannot have its signal wiped out.
      interrupt_ = false;
      return true;
    }
    request = std::move(requests_.front());
    requests_.pop_front();
    // Stays raised while more requests wait: with two queued, the stream resumed after the first
    // reads no record and returns for the second.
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
    std::lock_guard lock(mutex_);
    if (request.transfer) transfer_.reset();
  }
  changes_.Note();
  return true;
}

// Turns the library's errors into the operation's message, so a failed request leaves the thread
// running. Apart from a restart, a failure leaves wantStream_ unchanged.
void Station::Perform(const Request& request) {
  SetOperation(request, "running", "");
  std::string outcome;
  try {
    switch (request.action) {
      case StationAction::kPause:
        if (!controller_) throw std::runtime_error("the controller is not open: restart it");
        wantStream_ = false;
        SetState("paused", "");
        break;
      case StationAction::kResume:
        if (!controller_) throw std::runtime_error("the controller is not open: restart it");
        // No state is set here: Run's next pass enters StreamUntilAsked, which reports
        // "streaming".
        wantStream_ = true;
        break;
      case StationAction::kBias:
      // wantStream_ is not touched, so a paused controller stays paused after a bias.
      case StationAction::kUnbias:
        if (!controller_) throw std::runtime_error("the controller is not open: restart it");
        if (request.action == StationAction::kBias) {
          controller_->Bias();
        } else {
          controller_->UnBias();
        }
        break;
      case StationAction::kRestart:
        if (!controller_) {
          OpenController();
        } else {
          SetState("restarting", "");
          controller_->Reset();
          ReadCalibration(*controller_);
          wantStream_ = true;
        }
        break;
    }
  } catch (const automation::Error& e) {
    outcome = ErrorText(e);
  } catch (const std::exception& e) {
    outcome = e.what();
  }
  if (outcome.empty()) {
    SetOperation(request, "done", "");
    return;
  }
  SetOperation(request, "failed", outcome);
  if (request.action != StationAction::kRestart) return;  // the stream goes on as it was
  if (!controller_) {
    SetState("failed", "Opening " + Port() + " failed: " + outcome);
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
  Json op;
  if (operation_) {
    op = Json::MakeObject();
    op.Set("id", static_cast<long long>(operation_->id));
    op.Set("action", operation_->action);
    // Only a long operation has a file, so plain actions appear without these keys.
    if (operation_->file) {
      op.Set("file", *operation_->file);
      if (operation_->action == TransferName(TransferKind::kDownload)) {
        op.Set("encoding", operation_->encoding);
        op.Set("frame", operation_->frame);
      }
    }
    op.Set("state", operation_->state);
    op.Set("message", operation_->message);
    op.Set("result", operation_->result);
  }
  out.Set("operation", op);
  out.Set("capacity", static_cast<long long>(records_.Capacity()));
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
  // Tells the caller of a gap: asked for 50 when the oldest held is 120, the batch starts at 120.
  // Asked for a number not yet reached, it is empty and `first` is that number.
  batch.first = std::max(from, records_.First());
  batch.records = records_.From(from, limit);
  batch.units = units_;
  // 250 records from a stream that is half a second old give 250 / 0.5 = 500 per second.
  batch.rate = RecordRate::Of(records_, streamStart_, clock_.Now());
  batch.total = total_;
  return batch;
}

std::uint64_t Station::FirstSince(double time) const {
  std::lock_guard lock(mutex_);
  return dashboard::FirstSince(records_, time);
}

std::string Station::Csv(double seconds) const {
  std::vector<StampedSample> copy;
  Units units = Units::Counts();
  {
    std::lock_guard lock(mutex_);
    units = units_;
    // An empty ring has no newest record to look up, so the result is then the heading alone.
    if (records_.Size() > 0) {
      // Counted back from the newest record and not from now, so a stopped stream can still be
      // saved: with the newest at 100.0 and 10 seconds asked, records from 90.0 on are copied.
      const double newest = records_.At(records_.Next() - 1).time;
      copy = records_.From(dashboard::FirstSince(records_, newest - seconds), records_.Size());
    }
  }
  // The text is built from the copy after the lock is released, so a long download does not hold
  // up the stream.
  std::string text = units.CsvHeading() + "\n";
  for (const StampedSample& r : copy) text += units.CsvRow(r.sample, Fixed(r.time, 6)) + "\n";
  return text;
}

}  // namespace brellix::cli::dashboard
