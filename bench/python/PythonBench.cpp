// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The Python rows: what a Python user gains with the brellix module over a loop on pyserial
// (python3-serial, the serial library Python users know) for a single record, a command and
// the two kinds of stream, each case against brellix-sim without delays on a pseudo-terminal
// of its own; and the module's array reads (read_records, read_calibrated, stream_records)
// beside the C++ rate of ReadStreaming on the same kind of stream. Every pass starts the
// interpreter on bench/python/peers.py, which times its loop itself; the figure is its wall
// time per operation.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchOptions.h"
#include "Comparisons.h"
#include "Program.h"
#include "SimOnPty.h"

namespace brellix::bench {
namespace {

// The query's reply is the start-up buffer, as in the SendCommand rows.
const std::string kCommandSim =
    "no-delays,startup=\"SA0;FC2;ST0;SP0;SA0;FC2;ST0;SP0;SA0;FC2;ST0;SF10\"";

struct PythonCase {
  const char* name;  // the case of peers.py, and the benchmark's name after "Python/"
  long count;        // operations of the measured loop
};

const PythonCase kCases[] = {
    {"module/ASCII record", 3000},      {"pyserial/ASCII record", 3000},
    {"module/command", 3000},           {"pyserial/command", 3000},
    {"module/binary stream", 300000},   {"pyserial/binary stream", 100000},
    {"module/ASCII stream", 300000},    {"pyserial/ASCII stream", 5000},
    {"module/read_records", 1000000},   {"module/read_calibrated", 1000000},
    {"module/stream_records", 1000000},
};

double Field(const std::string& json, const std::string& key) {
  const auto at = json.find("\"" + key + "\": ");
  return at == std::string::npos ? -1 : std::atof(json.c_str() + at + key.size() + 4);
}

void RunCase(benchmark::State& state, const PythonCase& c) {
  const std::string name = c.name;
  const long count = Smoke() ? 50 : c.count;
  const std::string output = (std::filesystem::temp_directory_path() /
                              ("python-bench-" + std::to_string(getpid()) + ".json"))
                                 .string();
  setenv("PYTHONPATH", BRELLIX_PYTHON_PATH, 1);
  double cpu = 0, wallSum = 0;
  for (auto _ : state) {
    SimOnPty sim(name.find("command") != std::string::npos ? kCommandSim : "no-delays");
    if (sim.Device().empty()) {
      state.SkipWithError("brellix-sim did not start");
      return;
    }
    const ProgramRun run = RunProgram(
        {"/usr/bin/python3", BRELLIX_PEERS_SCRIPT, name, sim.Device(), std::to_string(count)},
        output);
    std::ifstream in(output);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double wall = Field(json, "wall");
    if (!run.exited || run.status != 0 || wall <= 0) {
      state.SkipWithError(
          ("peers.py " + name + " failed (python3-numpy and python3-serial?)").c_str());
      std::filesystem::remove(output);
      return;
    }
    state.SetIterationTime(wall);
    wallSum += wall;
    cpu += Field(json, "cpu");
  }
  std::filesystem::remove(output);
  state.counters["cpu/op"] = cpu / static_cast<double>(state.iterations());
  state.counters["s/op"] = wallSum / static_cast<double>(state.iterations());
}

const int registered = [] {
  for (const PythonCase& c : kCases) {
    benchmark::RegisterBenchmark((std::string("Python/") + c.name).c_str(),
                                 [&c](benchmark::State& s) { RunCase(s, c); })
        ->Iterations(1)
        ->UseManualTime();
  }
  return 0;
}();

std::vector<Comparison> Rows() {
  using Q = Comparison::Quantity;
  using S = Comparison::Shown;
  using R = Comparison::Relation;
  std::vector<Comparison> rows;
  const std::pair<const char*, const char*> peers[] = {
      {"ASCII record", "a single record (QuickData and its values), ASCII: records per second"},
      {"command", "a command (SendCommand of a query): transactions per second"},
      {"binary stream",
       "a binary stream with checksum (ReadStreaming and its values): records "
       "per second"},
      {"ASCII stream", "an ASCII stream (ReadStreaming and its values): records per second"},
  };
  for (const auto& [name, figure] : peers) {
    rows.push_back({9, std::string("Python, ") + figure + ", the module beside pyserial",
                    std::string("Python/module/") + name, std::string("Python/pyserial/") + name,
                    Q::kRealTime, "", S::kPerSecond, R::kRate, true, 1});
  }
  const std::pair<const char*, const char*> bulk[] = {
      {"read_records", "read_records(n), int32 counts"},
      {"read_calibrated", "read_calibrated(n), float64 in the calibration's units"},
      {"stream_records", "the arrays of stream_records()"},
  };
  for (const auto& [name, figure] : bulk) {
    rows.push_back({9,
                    std::string("Python, a binary stream with checksum into NumPy arrays, ") +
                        figure + ": records per second beside C++ ReadStreaming",
                    std::string("Python/module/") + name, "Stream/binary with checksum",
                    Q::kCounter, "s/op", S::kPerSecond, R::kRate, true, 0.8, 0, "library s/op"});
  }
  return rows;
}
const AddComparisons added(Rows());

}  // namespace
}  // namespace brellix::bench
