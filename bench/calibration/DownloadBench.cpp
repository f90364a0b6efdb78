// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// A whole DownloadMatrix (the transfer, the calibration information, the restart and the
// verification) against brellix-sim without delays over a pseudo-terminal, on the real clock:
// the CPU time of this process over the wall time. Nearly all the wall time is the pauses the
// protocol asks for; a transfer that waits by blocking spends a small fraction of it on the CPU.
// About 45 s a pass, so the smoke run leaves it out.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <string>

#include "Comparisons.h"
#include "SimLine.h"

namespace brellix::bench {
namespace {

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Download(benchmark::State& state) {
  const std::string options = std::string(kNoDelays) + ",firmware=6.01";
  LibraryOnSim line(options);
  if (!line.Open(state)) return;
  Controller& c = line.controller();
  double cpu = 0, wall = 0;
  try {
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      const double cpuBefore = ProcessCpuSeconds();
      c.DownloadMatrix(BRELLIX_TEST_DATA "/FT12345.dat");
      cpu += ProcessCpuSeconds() - cpuBefore;
      wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const CalibrationResult& result = c.LastCalibrationResult();
      if (result.transferFailed || !result.verified) {
        state.SkipWithError("the download or its verification failed");
        return;
      }
    }
  } catch (const automation::Error& e) {
    state.SkipWithError(e.what());
    return;
  }
  state.counters["cpu/wall"] = wall > 0 ? cpu / wall : 0;
}

BENCHMARK(Download)->Name("Download")->Iterations(1)->Repetitions(3)->UseRealTime();

using Q = Comparison::Quantity;
using S = Comparison::Shown;
using R = Comparison::Relation;
const AddComparisons added({
    {5, "Calibration download on the real clock: CPU time over wall time (3 passes)", "Download",
     "", Q::kCounter, "cpu/wall", S::kPercent, R::kNone, false, 0.02},
});

}  // namespace
}  // namespace brellix::bench
