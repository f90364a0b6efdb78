// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The ROS node beside the raw stream: brellix_ros_node streams binary records with a checksum
// from brellix-sim at the line's rate (about 823 records a second) and publishes each; a roscpp
// subscriber in this program takes them. Beside it, the raw floor reads the same records off the
// same kind of line with poll and read and does nothing else. Shown: the CPU each spends on one
// record (the node's whole process: library, conversion, serialisation, the publisher's
// sockets), and the latency from a record's arrival at the node (its stamp) to the
// subscriber's callback, median and 99th percentile.
#include <benchmark/benchmark.h>
#include <time.h>

#include <string>
#include <vector>

#include "BenchOptions.h"
#include "Comparisons.h"
#include "NodeRun.h"
#include "SimLine.h"

namespace {

constexpr std::size_t kRecord = 14;  // binary, six axes, narrow fields, a checksum

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void NodeAtLineRate(benchmark::State& state) {
  const double seconds = brellix::bench::Smoke() ? 2.0 : 10.0;
  for (auto _ : state) {
    brellix::bench::SimOnPty sim("");
    if (sim.Device().empty()) {
      state.SkipWithError("brellix-sim did not start");
      return;
    }
    const brellix::bench::NodeFigures f =
        brellix::bench::RunNode(BRELLIX_ROS_NODE_PATH, sim.Device(), 10000, seconds);
    if (!f.error.empty()) {
      state.SkipWithError(f.error.c_str());
      return;
    }
    state.counters["cpu_per_record"] = f.cpuMicrosecondsPerMessage * 1e-6;
    state.counters["latency_median"] = f.medianLatencyMicroseconds * 1e-6;
    state.counters["latency_p99"] = f.p99LatencyMicroseconds * 1e-6;
    state.counters["records"] = static_cast<double>(f.messages);
  }
}

// The same records at the same rate off the line, with nothing done to them.
void RawAtLineRate(benchmark::State& state) {
  brellix::bench::RawOnSim raw("");
  if (!raw.Open(state) || !raw.Commands(state, {"SF10000", "CDB", "CDE"})) return;
  RawLine* line = raw.line();
  char answer[16];
  if (RawWrite(line, "QS\r", 3) != 0 || RawReadExactly(line, answer, 5, 1000) != 0) {
    state.SkipWithError("the stream did not start");
    return;
  }
  auto stream = std::make_unique<RawStream>();
  RawStreamStart(stream.get(), line);
  const double cpu = ThreadCpuSeconds();
  for (auto _ : state) {
    const char* record = RawStreamRecord(stream.get(), kRecord, 1);
    if (record == nullptr) {
      state.SkipWithError("a record of the stream did not read");
      return;
    }
    benchmark::DoNotOptimize(record);
  }
  state.counters["cpu_per_record"] =
      (ThreadCpuSeconds() - cpu) / static_cast<double>(state.iterations());
}

BENCHMARK(NodeAtLineRate)->Name("ROS node/binary at line rate")->Iterations(1)->UseRealTime();
BENCHMARK(RawAtLineRate)->Name("ROS node/binary at line rate/raw")->UseRealTime();

std::vector<brellix::bench::Comparison> Rows() {
  using brellix::bench::Comparison;
  using Q = Comparison::Quantity;
  using S = Comparison::Shown;
  using R = Comparison::Relation;
  const std::string lib = "ROS node/binary at line rate";
  return {
      {7, "ROS node: CPU per published record, beside reading it raw", lib, lib + "/raw",
       Q::kCounter, "cpu_per_record", S::kMicroseconds, R::kCost, false, 10.0},
      // A subscriber on the same machine; no floor but the target itself.
      {7, "ROS node: arrival to subscriber callback, median", lib, "", Q::kCounter,
       "latency_median", S::kMicroseconds, R::kNone, false, 1e-3},
      {7, "ROS node: arrival to subscriber callback, 99th percentile", lib, "", Q::kCounter,
       "latency_p99", S::kMicroseconds, R::kNone, false, 5e-3},
  };
}
const brellix::bench::AddComparisons added(Rows());

}  // namespace
