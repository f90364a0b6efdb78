// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "JobQueue.h"
#include "NodeSettings.h"
#include "StreamSetup.h"

// The core's headers stay within C++17, which the message headers of ROS 1 need; the library
// is reached from its sources.
namespace brellix {
class Controller;
class CountingPort;
class SerialPort;
class TraceSink;
}  // namespace brellix

namespace brellix::node {

// One record as the node publishes it.
struct WrenchSample {
  std::uint64_t sequence = 0;  // 1, 2, ...: every record published, across reconnections
  std::int64_t stampNs = 0;    // the host clock when the record had arrived
  std::int32_t status = 0;
  // In N and N·m, or in counts; not a number for an axis the controller does not send.
  std::array<double, 3> force{};
  std::array<double, 3> torque{};
};

// Where the stream thread delivers. Both are called on that thread and must not block: a
// subscriber that is slow is the transport's to queue or drop, never the stream's to wait for.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void Record(const WrenchSample& sample) = 0;
  // The records' status code changed (and once when a stream starts).
  virtual void Status(std::int32_t code, const std::string& message, std::int64_t stampNs) = 0;
};

enum class LinkState { kConnecting, kStreaming, kLost, kStopped };

// What the stream thread has done so far, as one snapshot.
struct StreamCounts {
  LinkState state = LinkState::kConnecting;
  double seconds = 0;  // a steady clock's time of the snapshot
  std::uint64_t records = 0;
  std::uint64_t resyncs = 0;  // times the controller skipped bytes to find a record
  std::uint64_t skippedBytes = 0;
  std::uint64_t droppedRecords = 0;  // records those bytes held, about
  std::uint64_t linkErrors = 0;      // streams that ended in an error
  std::uint64_t reconnects = 0;
  std::int32_t status = 0;
  std::string lastError;  // why the link was lost or could not be set up; empty when none
  std::string bias;       // "none", "on start", "by ~bias", "removed by ~unbias"
  bool connected = false;
  DeviceInfo device;  // valid once connected
};

struct PeakOutcome : JobOutcome {
  std::array<double, 6> minimum{};  // FX..TZ, in what ~wrench carries
  std::array<double, 6> maximum{};
};

struct FrameOutcome : JobOutcome {
  std::string frameName;
};

struct FrequencyOutcome : JobOutcome {
  int frequency = 0;
};

// Owns the controller and streams from it on a thread of its own: delivers every record to a
// sink, reconnects when the controller goes away or stops answering, and runs the commands of
// the node's services between records, with the stream stopped for them. Everything but the
// stream thread talks to it through the members below, which are safe to call from any thread.
class StreamWorker {
 public:
  // The host clock the records are stamped with, in nanoseconds.
  using HostClock = std::function<std::int64_t()>;
  // Puts the worker's own layers (counting, the command log) over a factory's port.
  using PortWrapper = std::function<std::unique_ptr<SerialPort>(std::unique_ptr<SerialPort>)>;
  // Makes the Controller of one connection, on `wrap` of a port of its choosing.
  using ControllerFactory = std::function<std::unique_ptr<Controller>(const PortWrapper& wrap)>;

  static std::int64_t SystemNanoseconds();
  // A Controller on the machine's own port, with the real clock and no user interface.
  static std::unique_ptr<Controller> MachineController(const PortWrapper& wrap);

  // Opens the command log, if the settings name one (SettingError when it cannot be). Without
  // a factory, MachineController.
  StreamWorker(NodeSettings settings, RecordSink& sink, HostClock clock = SystemNanoseconds,
               ControllerFactory factory = {});
  ~StreamWorker();
  StreamWorker(const StreamWorker&) = delete;
  StreamWorker& operator=(const StreamWorker&) = delete;

  void Start();
  // Ends the stream ("QR"), closes the port and joins the thread; bounded by the port's
  // time-outs.
  void Stop();

  StreamCounts Counts() const;
  NodeSettings Settings() const;

  // The services' commands. Each waits at most `kJobWait` for the stream thread.
  JobOutcome Bias();
  JobOutcome UnBias();
  // Restarts the controller and sets it up again as on connecting.
  JobOutcome Restart();
  JobOutcome ClearPeaks();
  PeakOutcome ReadPeaks();
  FrameOutcome SetToolFrame(int frame);
  FrequencyOutcome SetSampleFrequency(int frequency);

  static constexpr double kJobWait = 20.0;

 private:
  void Loop();
  bool Connect();
  void Stream();
  void ReadRecord(bool& first);
  bool Failed(const std::string& why);
  void Lost(const std::string& why);
  void Disconnect();
  JobOutcome Post(JobQueue::Body body);
  std::unique_ptr<SerialPort> Wrap(std::unique_ptr<SerialPort> port);
  void Shared(const std::function<void()>& change);

  NodeSettings settings_;  // the stream thread's; a copy under mutex_ for the others
  RecordSink& sink_;
  HostClock clock_;
  ControllerFactory factory_;
  std::shared_ptr<TraceSink> commandLog_;
  JobQueue jobs_;

  // The stream thread's own.
  std::unique_ptr<Controller> controller_;
  CountingPort* counter_ = nullptr;
  bool streaming_ = false;
  bool statusSent_ = false;
  std::int32_t lastStatus_ = 0;
  std::uint64_t connections_ = 0;
  WrenchSample sample_;
  DeviceInfo device_;

  // Counts, read by any thread.
  std::atomic<std::uint64_t> records_{0}, resyncs_{0}, skippedBytes_{0}, droppedRecords_{0},
      linkErrors_{0}, reconnects_{0};
  std::atomic<std::int32_t> status_{0};
  std::atomic<bool> stopping_{false};

  // What the others see of the stream thread's state, under mutex_.
  mutable std::mutex mutex_;
  StreamCounts shared_;
  NodeSettings sharedSettings_;

  std::thread thread_;
};

}  // namespace brellix::node
