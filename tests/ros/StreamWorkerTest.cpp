// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The stream thread against the simulated controller inside the test (the "sim:" port, on the
// real clock): what it delivers, what the commands between records do, how it reports a line
// that loses bytes and a controller that goes away, and that the stream ends with "QR".
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "StreamWorker.h"
#include "sim/SimBackend.h"

namespace brellix::node {
namespace {

using namespace std::chrono_literals;

// What the worker delivered, with waits for more of it.
class CollectingSink : public RecordSink {
 public:
  void Record(const WrenchSample& sample) override {
    std::lock_guard<std::mutex> lock(mutex_);
    samples_.push_back(sample);
    changed_.notify_all();
  }
  void Status(std::int32_t code, const std::string&, std::int64_t) override {
    std::lock_guard<std::mutex> lock(mutex_);
    statuses_.push_back(code);
  }

  // The samples after the first `from`, once there are `count` of them; fewer after 10 s.
  std::vector<WrenchSample> After(std::size_t from, std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, 10s, [&] { return samples_.size() >= from + count; });
    return {samples_.begin() + static_cast<std::ptrdiff_t>(std::min(from, samples_.size())),
            samples_.end()};
  }
  std::size_t Size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return samples_.size();
  }
  std::vector<std::int32_t> Statuses() {
    std::lock_guard<std::mutex> lock(mutex_);
    return statuses_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<WrenchSample> samples_;
  std::vector<std::int32_t> statuses_;
};

NodeSettings SimSettings(const std::string& options) {
  sim::RegisterSimBackend();
  NodeSettings settings;
  settings.port = "sim:" + options;
  settings.sampleFrequency = 1000;
  settings.reconnectSeconds = 0.1;
  return settings;
}

// Polls the worker's counts until `holds`, for at most 10 s.
bool Eventually(const StreamWorker& worker, const std::function<bool(const StreamCounts&)>& holds) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (holds(worker.Counts())) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

constexpr const char* kLoad = "load=1.5:-2.25:10:0.125:-0.05:0.02";
constexpr double kLoadValues[6] = {1.5, -2.25, 10, 0.125, -0.05, 0.02};

TEST(StreamWorkerTest, DeliversTheLoadInEveryFormatAndUnit) {
  const struct {
    RecordFormat format;
    OutputUnits units;
    double forceScale, torqueScale;  // what one N and one N-m of load read as
  } cases[] = {{RecordFormat::kBinary, OutputUnits::kNewtons, 1, 1},
               {RecordFormat::kAscii, OutputUnits::kNewtons, 1, 1},
               {RecordFormat::kBinary, OutputUnits::kCounts, 40, 1000}};
  for (const auto& c : cases) {
    NodeSettings settings = SimSettings(kLoad);
    settings.format = c.format;
    settings.units = c.units;
    CollectingSink sink;
    StreamWorker worker(settings, sink);
    worker.Start();
    const std::vector<WrenchSample> samples = sink.After(0, 20);
    ASSERT_GE(samples.size(), 20u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const WrenchSample& s = samples[i];
      EXPECT_EQ(s.sequence, i + 1);
      EXPECT_EQ(s.status, 0);
      if (i > 0) {
        EXPECT_GE(s.stampNs, samples[i - 1].stampNs);
      }
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(s.force[a], kLoadValues[a] * c.forceScale, 1e-9) << Name(c.format);
        EXPECT_NEAR(s.torque[a], kLoadValues[a + 3] * c.torqueScale, 1e-9) << Name(c.format);
      }
    }
    EXPECT_EQ(sink.Statuses(), std::vector<std::int32_t>{0});
    const StreamCounts counts = worker.Counts();
    EXPECT_EQ(counts.state, LinkState::kStreaming);
    EXPECT_EQ(counts.device.sampleFrequency, 1000);
    EXPECT_EQ(counts.device.firmware, "6.01");
    EXPECT_EQ(counts.droppedRecords, 0u);
    worker.Stop();
    EXPECT_EQ(worker.Counts().state, LinkState::kStopped);
  }
}

// An axis the controller does not send is no reading: not a number, never 0.
TEST(StreamWorkerTest, AnAxisThatIsOffIsNotANumber) {
  NodeSettings settings = SimSettings(std::string(kLoad) + ",startup=CV1B");
  CollectingSink sink;
  StreamWorker worker(settings, sink);
  worker.Start();
  const std::vector<WrenchSample> samples = sink.After(0, 5);
  ASSERT_GE(samples.size(), 5u);
  EXPECT_NEAR(samples.back().force[0], 1.5, 1e-9);
  EXPECT_NEAR(samples.back().force[1], -2.25, 1e-9);
  EXPECT_TRUE(std::isnan(samples.back().force[2]));
  EXPECT_NEAR(samples.back().torque[0], 0.125, 1e-9);
  EXPECT_TRUE(std::isnan(samples.back().torque[2]));
}

TEST(StreamWorkerTest, BiasZeroesTheRecordsAfterItAndUnbiasBringsTheLoadBack) {
  CollectingSink sink;
  StreamWorker worker(SimSettings(kLoad), sink);
  worker.Start();
  ASSERT_GE(sink.After(0, 5).size(), 5u);
  const JobOutcome biased = worker.Bias();
  ASSERT_TRUE(biased.success) << biased.message;
  std::size_t from = sink.Size();
  const std::vector<WrenchSample> zeroed = sink.After(from, 10);
  ASSERT_GE(zeroed.size(), 10u);
  for (const WrenchSample& s : zeroed) {
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(s.force[a], 0.0);
      EXPECT_EQ(s.torque[a], 0.0);
    }
  }
  EXPECT_EQ(worker.Counts().bias, "by ~bias");
  ASSERT_TRUE(worker.UnBias().success);
  from = sink.Size();
  const std::vector<WrenchSample> loaded = sink.After(from, 5);
  ASSERT_GE(loaded.size(), 5u);
  EXPECT_NEAR(loaded.back().force[2], 10.0, 1e-9);
  // The sequence runs on through the commands: nothing was lost or counted twice.
  const std::vector<WrenchSample> all = sink.After(0, 0);
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].sequence, i + 1);
}

TEST(StreamWorkerTest, CommandsBetweenRecords) {
  CollectingSink sink;
  NodeSettings settings = SimSettings(kLoad);
  StreamWorker worker(settings, sink);
  worker.Start();
  ASSERT_GE(sink.After(0, 5).size(), 5u);

  const PeakOutcome notCollecting = worker.ReadPeaks();
  EXPECT_FALSE(notCollecting.success);
  EXPECT_NE(notCollecting.message.find("~clear_peaks"), std::string::npos);
  ASSERT_TRUE(worker.ClearPeaks().success);
  sink.After(sink.Size(), 20);
  const PeakOutcome peaks = worker.ReadPeaks();
  ASSERT_TRUE(peaks.success) << peaks.message;
  for (std::size_t a = 0; a < 6; ++a) {
    EXPECT_NEAR(peaks.minimum[a], kLoadValues[a], 1e-9) << a;
    EXPECT_NEAR(peaks.maximum[a], kLoadValues[a], 1e-9) << a;
  }

  const FrequencyOutcome frequency = worker.SetSampleFrequency(250);
  ASSERT_TRUE(frequency.success) << frequency.message;
  EXPECT_EQ(frequency.frequency, 250);
  EXPECT_EQ(worker.Settings().sampleFrequency, 250);
  EXPECT_FALSE(worker.SetSampleFrequency(0).success);

  // A frame the controller does not have is refused, and the stream goes on in the old one.
  const FrameOutcome missing = worker.SetToolFrame(5);
  EXPECT_FALSE(missing.success);
  EXPECT_EQ(missing.message.find('\r'), std::string::npos) << "one line: " << missing.message;
  EXPECT_EQ(worker.Counts().device.toolFrame, 0);
  const FrameOutcome base = worker.SetToolFrame(0);
  ASSERT_TRUE(base.success) << base.message;
  EXPECT_EQ(base.frameName, "BASE");

  const JobOutcome restarted = worker.Restart();
  ASSERT_TRUE(restarted.success) << restarted.message;
  // The restart keeps what the services set.
  EXPECT_EQ(worker.Counts().device.sampleFrequency, 250);
  const std::size_t from = sink.Size();
  ASSERT_GE(sink.After(from, 5).size(), 5u);
  EXPECT_EQ(worker.Counts().state, LinkState::kStreaming);
}

// What the line does to the stream: a lost byte costs records, which are counted; a device that
// goes away is reported and reached again.
TEST(StreamWorkerTest, LineFaultsAreCountedAndSurvived) {
  {
    CollectingSink sink;
    StreamWorker worker(
        SimSettings(std::string(kLoad) + ",fault=drop-byte,fault-after=QS,fault-at=700"), sink);
    worker.Start();
    ASSERT_TRUE(Eventually(
        worker, [](const StreamCounts& c) { return c.droppedRecords > 0 && c.records > 100; }));
    const StreamCounts counts = worker.Counts();
    EXPECT_GE(counts.resyncs, 1u);
    EXPECT_EQ(counts.linkErrors, 0u);
    for (const WrenchSample& s : sink.After(0, 0)) EXPECT_NEAR(s.force[2], 10.0, 1e-9);
  }
  {
    CollectingSink sink;
    StreamWorker worker(
        SimSettings(std::string(kLoad) + ",fault=gone,fault-after=QS,fault-at=1400"), sink);
    worker.Start();
    ASSERT_TRUE(Eventually(worker, [](const StreamCounts& c) { return c.linkErrors > 0; }));
    EXPECT_NE(worker.Counts().lastError.find("gone"), std::string::npos)
        << worker.Counts().lastError;
    // Each new open of the port finds a controller again (one that goes away again later).
    ASSERT_TRUE(Eventually(worker, [](const StreamCounts& c) {
      return c.reconnects > 0 && c.state == LinkState::kStreaming;
    }));
    const std::size_t from = sink.Size();
    ASSERT_GE(sink.After(from, 5).size(), 5u);
  }
}

// The command log shows what went to the controller: the stream started and, at the end, "QR".
TEST(StreamWorkerTest, StopEndsTheStreamWithQR) {
  const std::filesystem::path log = std::filesystem::temp_directory_path() /
                                    ("brellix-node-log-" + std::to_string(::getpid()) + ".txt");
  std::filesystem::remove(log);
  {
    NodeSettings settings = SimSettings(kLoad);
    settings.commandLog = log.string();
    CollectingSink sink;
    StreamWorker worker(settings, sink);
    worker.Start();
    ASSERT_GE(sink.After(0, 5).size(), 5u);
    worker.Stop();
    const std::size_t after = sink.Size();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(sink.Size(), after) << "nothing is delivered after Stop";
  }
  std::ifstream in(log);
  std::vector<std::string> sent;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string time, direction, rest;
    fields >> time >> direction;
    std::getline(fields, rest);
    if (direction == "->") sent.push_back(rest.substr(1));
  }
  std::filesystem::remove(log);
  ASSERT_FALSE(sent.empty());
  EXPECT_NE(std::find(sent.begin(), sent.end(), "QS<CR>"), sent.end());
  EXPECT_EQ(sent.back(), "QR<CR>");
}

TEST(StreamWorkerTest, ACommandWithoutAControllerFailsAtOnce) {
  NodeSettings settings = SimSettings("off");
  CollectingSink sink;
  StreamWorker worker(settings, sink);
  worker.Start();
  const auto start = std::chrono::steady_clock::now();
  const JobOutcome outcome = worker.Bias();
  EXPECT_FALSE(outcome.success);
  EXPECT_NE(outcome.message.find("not connected"), std::string::npos) << outcome.message;
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::duration<double>(StreamWorker::kJobWait));
  EXPECT_EQ(worker.Counts().state, LinkState::kConnecting);
  EXPECT_FALSE(worker.Counts().lastError.empty());
}

}  // namespace
}  // namespace brellix::node
