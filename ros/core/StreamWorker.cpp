// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "StreamWorker.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "CommandLog.h"
#include "brellix/CountingPort.h"
#include "RecordStatus.h"
#include "automation/Error.h"
#include "brellix/Controller.h"
#include "brellix/Port.h"
#include "brellix/TracingPort.h"
#include "brellix/UserInterface.h"

namespace brellix::node {
namespace {

// Runs the thread that owns the controller: it connects, runs posted jobs, streams records to the
// sink, and starts over when the link fails. The public commands post jobs from other threads; a
// pending job ends the streaming loop, so its body talks to the controller with no stream running,
// and streaming resumes afterwards. The stream thread works on device_ and settings_, while other
// threads get copies of shared_ and sharedSettings_ taken under mutex_. Stop is final: Start does
// nothing after it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Monotonic, with an arbitrary origin: the difference between two readings has a meaning, a single
// one does not.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void RequireFrameNumber(int frame) {
  if (frame < 0 || frame > std::numeric_limits<std::int16_t>::max()) {
    throw std::invalid_argument("a tool frame is a number from 0, not " + std::to_string(frame));
  }
}

}  // namespace

std::int64_t StreamWorker::SystemNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The port goes through `wrap` before the controller takes it, which is what sets counter_ for
// ReadRecord.
std::unique_ptr<Controller> StreamWorker::MachineController(const PortWrapper& wrap) {
  std::shared_ptr<Clock> clock = RealClock();
  return std::make_unique<Controller>(wrap(std::make_unique<Port>(clock)), clock,
                                      HeadlessUserInterface());
}

StreamWorker::StreamWorker(NodeSettings settings, RecordSink& sink, HostClock clock,
                           ControllerFactory factory)
    : settings_(std::move(settings)),
      sink_(sink),
      clock_(std::move(clock)),
      factory_(factory ? std::move(factory) : ControllerFactory(MachineController)),
      sharedSettings_(settings_) {
  // Opened once here and shared with the port of each later connection, so reconnecting continues
  // the same log.
  if (!settings_.commandLog.empty())
    commandLog_ = std::make_shared<CommandLog>(settings_.commandLog);
}

StreamWorker::~StreamWorker() {
  Stop();
}

void StreamWorker::Start() {
  if (!thread_.joinable() && !stopping_) thread_ = std::thread(&StreamWorker::Loop, this);
}

// stopping_ is set before Interrupt, so that a loop woken from its wait sees it and ends. After
// the join nobody is left to run jobs, so the last FailAll answers those still queued. A second
// call, as from the destructor, finds no thread to join.
void StreamWorker::Stop() {
  stopping_ = true;
  jobs_.Interrupt("the node is shutting down");
  if (thread_.joinable()) thread_.join();
  jobs_.FailAll("the node is shutting down");
}

// `change` runs with mutex_ held, so it must not call Counts or Settings, which lock the same
// mutex.
void StreamWorker::Shared(const std::function<void()>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  change();
}

// The lock covers the copy of shared_; the counters are read after it and may already be newer
// than the state beside them.
StreamCounts StreamWorker::Counts() const {
  StreamCounts counts;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    counts = shared_;
  }
  counts.seconds = SteadySeconds();
  counts.records = records_;
  counts.resyncs = resyncs_;
  counts.skippedBytes = skippedBytes_;
  counts.droppedRecords = droppedRecords_;
  counts.linkErrors = linkErrors_;
  counts.reconnects = reconnects_;
  counts.status = status_;
  return counts;
}

NodeSettings StreamWorker::Settings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sharedSettings_;
}

void StreamWorker::Loop() {
  while (!stopping_) {
    // A job posted during the wait cuts it short and so brings on an early attempt to connect. The
    // job runs if that attempt succeeds and is failed with the reason if it does not.
    if (!controller_ && !Connect()) {
      jobs_.FailAll("the controller is not connected: " + Counts().lastError);
      jobs_.Wait(settings_.reconnectSeconds);
      continue;
    }
    jobs_.RunAll();
    // Asked again because a job may have dropped the controller, as a failed Restart does.
    if (controller_ && !stopping_) Stream();
  }
  Disconnect();
  Shared([this] {
    shared_.state = LinkState::kStopped;
    shared_.connected = false;
  });
}

std::unique_ptr<SerialPort> StreamWorker::Wrap(std::unique_ptr<SerialPort> port) {
  if (commandLog_) {
    port = std::make_unique<TracingPort>(std::move(port), commandLog_, RealClock());
  }
  // The counter is the outermost wrapper, so it sees the bytes the controller itself takes.
  // counter_ does not own it: it is valid as long as the controller holding the port, and
  // Disconnect clears both.
  auto counting = std::make_unique<CountingPort>(std::move(port));
  counter_ = counting.get();
  return counting;
}

bool StreamWorker::Connect() {
  try {
    controller_ =
        factory_([this](std::unique_ptr<SerialPort> port) { return Wrap(std::move(port)); });
    // SetUpController does its own restart, so opening the port need not cause another.
    controller_->ResetOnOpen(false);
    controller_->OpenPort(settings_.port, settings_.portOptions);
    device_ = SetUpController(*controller_, settings_);
  } catch (const automation::Error& e) {
    return Failed(e.Message());
  } catch (const std::exception& e) {
    return Failed(e.what());
  }
  // The first connection is not a reconnection: after three connections reconnects_ is 2.
  if (connections_++ > 0) ++reconnects_;
  statusSent_ = false;
  Shared([this] {
    shared_.connected = true;
    shared_.device = device_;
    shared_.bias = settings_.biasOnStart ? "on start" : "none";
  });
  return true;
}

// Cleans up after any step of Connect, including one that left no controller. Before the first
// successful connection the state stays kConnecting, since nothing has been lost yet.
bool StreamWorker::Failed(const std::string& why) {
  Disconnect();
  Shared([&] {
    shared_.state = connections_ > 0 ? LinkState::kLost : LinkState::kConnecting;
    shared_.lastError = why;
    shared_.connected = false;
  });
  return false;
}

void StreamWorker::Stream() {
  try {
    controller_->StartStreaming();
    // Set once streaming has started and cleared before StopStreaming, so that Disconnect sends a
    // stop after a failed read but does not repeat a stop that itself failed.
    streaming_ = true;
    Shared([this] { shared_.state = LinkState::kStreaming; });
    bool first = true;
    while (!stopping_.load(std::memory_order_relaxed) && !jobs_.Pending()) ReadRecord(first);
    streaming_ = false;
    controller_->StopStreaming();
  } catch (const automation::Error& e) {
    Lost(e.Message());
  } catch (const std::exception& e) {
    Lost(e.what());
  }
}

// Finds lost data by comparing the bytes taken from the port with the length of the record
// returned. Any surplus was passed over to find the next sound record.
void StreamWorker::ReadRecord(bool& first) {
  const std::uint64_t before = counter_->Received();
  const std::string raw = controller_->ReadStreaming();
  // Taken right after the read, so that the conversion below does not delay the stamp.
  const std::int64_t stamp = clock_();
  const std::uint64_t used = counter_->Received() - before;
  std::uint64_t extra = used > raw.size() ? used - raw.size() : 0;
  // Before the first record the controller may pass over the end of its answer to "QS"; less
  // than a record there is the start of the stream, not a record lost.
  if (first && extra < raw.size()) extra = 0;
  first = false;
  if (extra > 0 && !raw.empty()) {
    ++resyncs_;
    skippedBytes_ += extra;
    // Rounded up: with 14-byte records, 20 skipped bytes count as (20 + 13) / 14 = 2 records, and
    // a single byte as 1.
    droppedRecords_ += (extra + raw.size() - 1) / raw.size();
  }
  const std::int32_t status = controller_->SensorDataRecord(0);
  sample_.sequence = records_ + 1;
  sample_.stampNs = stamp;
  sample_.status = status;
  // Element 0 is the status, 1 to 3 are the forces and 4 to 6 the torques. An axis missing from
  // the records becomes NaN, which cannot be mistaken for a reading of zero.
  for (std::size_t i = 0; i < 3; ++i) {
    const auto force = static_cast<std::int16_t>(i + 1);
    const auto torque = static_cast<std::int16_t>(i + 4);
    sample_.force[i] =
        device_.axes[i] ? controller_->SensorDataRecord(force) * device_.scale.force : kNaN;
    sample_.torque[i] =
        device_.axes[i + 3] ? controller_->SensorDataRecord(torque) * device_.scale.torque : kNaN;
  }
  ++records_;
  sink_.Record(sample_);
  // Status goes out on a change, and once after each connection or restart even if the code is the
  // same as before.
  if (!statusSent_ || status != lastStatus_) {
    statusSent_ = true;
    lastStatus_ = status;
    status_ = status;
    sink_.Status(status, StatusMessage(status), stamp);
  }
}

// For a link that had been working, unlike Failed, so it counts a link error. The next pass of
// Loop finds no controller and reconnects.
void StreamWorker::Lost(const std::string& why) {
  ++linkErrors_;
  Disconnect();
  Shared([&] {
    shared_.state = LinkState::kLost;
    shared_.lastError = why;
    shared_.connected = false;
  });
}

// Does nothing without a controller. Errors are swallowed so that the controller is released
// whatever the line does.
void StreamWorker::Disconnect() {
  if (!controller_) return;
  if (streaming_) {
    streaming_ = false;
    try {
      controller_->StopStreaming();
    } catch (...) {
      // The line is going anyway; what ended it has been reported.
    }
  }
  try {
    controller_->ClosePort();
  } catch (...) {
  }
  controller_.reset();
  counter_ = nullptr;
}

// The connection is checked when the job runs, not when it is posted, because an earlier job in
// the same batch may have dropped it. Bodies can therefore use controller_ unchecked.
JobOutcome StreamWorker::Post(JobQueue::Body body) {
  return jobs_.Post(
      [this, body = std::move(body)] {
        if (!controller_) throw std::runtime_error("the controller is not connected");
        return body();
      },
      kJobWait);
}

JobOutcome StreamWorker::Bias() {
  return Post([this] {
    controller_->Bias();
    Shared([this] { shared_.bias = "by ~bias"; });
    return std::string("biased: readings are now relative to the load at this moment");
  });
}

JobOutcome StreamWorker::UnBias() {
  return Post([this] {
    controller_->UnBias();
    Shared([this] { shared_.bias = "removed by ~unbias"; });
    return std::string("bias removed");
  });
}

// settings_ holds the frame and frequency chosen since the start, so these survive a restart. A
// bias set by ~bias does not: the text returns to "on start" or "none".
JobOutcome StreamWorker::Restart() {
  return Post([this] {
    try {
      device_ = SetUpController(*controller_, settings_);
    } catch (const std::exception& e) {
      // Half set up is no state to stream in: the stream thread starts afresh.
      Lost(std::string("the restart failed: ") + e.what());
      // Lost has arranged the reconnection; rethrowing also gives the caller a failure.
      throw;
    }
    Shared([this] {
      shared_.device = device_;
      shared_.bias = settings_.biasOnStart ? "on start" : "none";
    });
    statusSent_ = false;
    return "restarted: firmware " + device_.firmware + ", tool frame " +
           std::to_string(device_.toolFrame) + " (" + device_.frameName + ")";
  });
}

JobOutcome StreamWorker::ClearPeaks() {
  return Post([this] {
    const bool collecting = controller_->CollectPeaks();
    // Collecting must be on, or ReadPeaks would refuse later.
    if (!collecting) controller_->CollectPeaks(true);
    controller_->ClearPeaks();
    return std::string(collecting ? "peaks cleared"
                                  : "peaks cleared; the controller collects them from now on");
  });
}

PeakOutcome StreamWorker::ReadPeaks() {
  // Shared with the job, because the caller may give up waiting while the body is still running
  // and writing here. For the same reason it is read only after success.
  auto peaks = std::make_shared<PeakOutcome>();
  JobOutcome outcome = Post([this, peaks] {
    if (!controller_->CollectPeaks()) {
      throw std::runtime_error(
          "the controller does not collect peaks: call ~clear_peaks to start collecting them");
    }
    controller_->ReadPeakData();
    for (std::size_t i = 0; i < 6; ++i) {
      const double scale = i < 3 ? device_.scale.force : device_.scale.torque;
      // Minima are at 1 to 6 and maxima six further on: TX, with i = 3, uses 4 and 10.
      const auto index = static_cast<std::int16_t>(i + 1);
      peaks->minimum[i] = device_.axes[i] ? controller_->PeakFTData(index) * scale : kNaN;
      peaks->maximum[i] =
          device_.axes[i] ? controller_->PeakFTData(static_cast<std::int16_t>(index + 6)) * scale
                          : kNaN;
    }
    return std::string("peaks since they were last cleared");
  });
  PeakOutcome result = outcome.success ? *peaks : PeakOutcome{};
  static_cast<JobOutcome&>(result) = outcome;
  return result;
}

FrameOutcome StreamWorker::SetToolFrame(int frame) {
  auto name = std::make_shared<std::string>();
  JobOutcome outcome = Post([this, frame, name] {
    RequireFrameNumber(frame);
    const int before = device_.toolFrame;
    // A copy, so that a ReadFrame that fails halfway leaves device_ describing the old frame.
    DeviceInfo info = device_;
    controller_->ActiveFrame(static_cast<std::int16_t>(frame));
    try {
      ReadFrame(*controller_, settings_.units, info);
    } catch (const std::exception& e) {
      // Streaming on in that frame would publish its counts with the old frame's units.
      controller_->ActiveFrame(static_cast<std::int16_t>(before));
      throw std::runtime_error("tool frame " + std::to_string(frame) +
                               " cannot be used: " + e.what() + "; tool frame " +
                               std::to_string(before) + " is active again");
    }
    device_ = info;
    settings_.toolFrame = frame;  // a reconnection selects it again
    *name = info.frameName;
    Shared([this] {
      shared_.device = device_;
      sharedSettings_.toolFrame = settings_.toolFrame;
    });
    return "tool frame " + std::to_string(frame) + " (" + info.frameName + ") is active";
  });
  FrameOutcome result;
  static_cast<JobOutcome&>(result) = outcome;
  if (outcome.success) result.frameName = *name;
  return result;
}

FrequencyOutcome StreamWorker::SetSampleFrequency(int frequency) {
  auto taken = std::make_shared<int>(0);
  JobOutcome outcome = Post([this, frequency, taken] {
    if (frequency < 1 || frequency > std::numeric_limits<std::int16_t>::max()) {
      throw std::invalid_argument("a sample frequency is from 1 to 32767 samples a second, not " +
                                  std::to_string(frequency));
    }
    controller_->SampleFrequency(static_cast<std::int16_t>(frequency));
    // The controller's own answer goes into the reply and the time-out, while settings_ keeps the
    // requested number for the next set-up.
    device_.sampleFrequency = controller_->SampleFrequency();
    // Going from 100 to 2 a second raises the time-out from 0.35 to 1.5 s; with the old one, a
    // read could end before its record arrived.
    controller_->TimeOut(StreamTimeOut(device_.sampleFrequency));
    settings_.sampleFrequency = frequency;
    *taken = device_.sampleFrequency;
    Shared([this] {
      shared_.device = device_;
      sharedSettings_.sampleFrequency = settings_.sampleFrequency;
    });
    return "sample frequency " + std::to_string(device_.sampleFrequency) + " a second";
  });
  FrequencyOutcome result;
  static_cast<JobOutcome&>(result) = outcome;
  if (outcome.success) result.frequency = *taken;
  return result;
}

}  // namespace brellix::node
