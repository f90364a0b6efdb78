// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// `brellix stream` as users run it, on 1, 2, 4 and 8 controllers at once: each a brellix-sim
// without delays on a pseudo-terminal, sending records as fast as they are read, the command's
// text output to /dev/null. Each pass is one run of the command, a fixed count of records from
// every controller: the command's own CPU time per record (user and system, all its threads),
// and its records per second in all (the sum of each controller's rate, from the first record
// to the last, as its summary gives it). The ports are opened without a restart (--no-reset):
// the figure is the stream's, not the restart's pauses.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchOptions.h"
#include "Comparisons.h"
#include "Program.h"
#include "SimOnPty.h"

namespace brellix::bench {
namespace {

constexpr int kControllers[] = {1, 2, 4, 8};

// The records per second of every "stream...: N records in T s, R records/s" line.
double RatesInAll(const std::string& summaryFile, long& records) {
  std::ifstream in(summaryFile);
  double rates = 0;
  records = 0;
  for (std::string line; std::getline(in, line);) {
    const auto colon = line.find("): ");
    const auto start = line.rfind("stream", 0) == 0
                           ? (colon != std::string::npos ? colon + 3 : line.find(": ") + 2)
                           : std::string::npos;
    if (start == std::string::npos) continue;
    long count = 0;
    double seconds = 0, rate = 0;
    if (std::sscanf(line.c_str() + start, "%ld records in %lf s, %lf records/s", &count, &seconds,
                    &rate) == 3) {
      rates += rate;
      records += count;
    }
  }
  return rates;
}

void StreamCommand(benchmark::State& state) {
  const int controllers = static_cast<int>(state.range(0));
  const long count = Smoke() ? 2000 : 200000;
  std::vector<std::unique_ptr<SimOnPty>> sims;
  std::vector<std::string> argv{BRELLIX_CLI_PATH, "--no-reset"};
  for (int i = 0; i < controllers; ++i) {
    sims.push_back(std::make_unique<SimOnPty>("no-delays"));
    if (sims.back()->Device().empty()) {
      state.SkipWithError("brellix-sim did not start");
      return;
    }
    argv.push_back("--port");
    argv.push_back(sims.back()->Device());
  }
  argv.insert(argv.end(), {"stream", "--count", std::to_string(count)});
  const std::string summary = (std::filesystem::temp_directory_path() /
                               ("stream-bench-" + std::to_string(getpid()) + ".txt"))
                                  .string();
  double cpu = 0, rates = 0;
  long records = 0;
  for (auto _ : state) {
    const ProgramRun run = RunProgram(argv, "/dev/null", summary);
    long recordsOfRun = 0;
    const double ratesOfRun = RatesInAll(summary, recordsOfRun);
    if (!run.exited || run.status != 0 || recordsOfRun != count * controllers) {
      state.SkipWithError("the stream command failed");
      std::filesystem::remove(summary);
      return;
    }
    cpu += run.cpuSeconds;
    rates += ratesOfRun;
    records += recordsOfRun;
  }
  std::filesystem::remove(summary);
  const double runs = static_cast<double>(state.iterations());
  state.counters["cpu/record"] = cpu / static_cast<double>(records);
  state.counters["records/s"] = rates / runs;
}

const int registered = [] {
  for (int n : kControllers) {
    benchmark::RegisterBenchmark(
        ("brellix stream/" + std::to_string(n) + (n == 1 ? " controller" : " controllers")).c_str(),
        StreamCommand)
        ->Arg(n)
        ->Iterations(1)
        ->UseRealTime();
  }
  return 0;
}();

std::string Name(int n) {
  return "brellix stream/" + std::to_string(n) + (n == 1 ? " controller" : " controllers");
}

std::vector<Comparison> Rows() {
  using Q = Comparison::Quantity;
  using S = Comparison::Shown;
  using R = Comparison::Relation;
  std::vector<Comparison> rows;
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  for (int n : {2, 4, 8}) {
    const std::string at = std::to_string(n) + " controllers";
    rows.push_back({8, "`brellix stream`, " + at + ": CPU per record, beside one controller's",
                    Name(n), Name(1), Q::kCounter, "cpu/record", S::kMicroseconds, R::kCost, false,
                    1.5});
    // Each controller is a simulator and a reader thread of the command, both busy: the rate
    // can rise only while they and the writer find cores.
    const bool fits = 2 * n + 1 <= cores;
    rows.push_back(
        {8,
         "`brellix stream`, " + at + ": records per second in all, beside " +
             std::to_string(n / 2) + (n / 2 == 1 ? " controller's" : " controllers'"),
         Name(n), Name(n / 2), Q::kCounter, "records/s", S::kCount, R::kCost, true, 1.1, 0, "", "",
         fits ? ""
              : std::to_string(n) + " simulators and " + std::to_string(n) +
                    " readers with the writer ask for " + std::to_string(2 * n + 1) +
                    " busy threads of this machine's " + std::to_string(cores) + " cores"});
  }
  return rows;
}
const AddComparisons added(Rows());

}  // namespace
}  // namespace brellix::bench
