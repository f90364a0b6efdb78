// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The time to the first record: `brellix --port P read` on a fresh open (the port opened, the
// controller restarted, its calibration information read, one record), as a program against
// brellix-sim with the controller's own timing, beside the sum of the pauses the protocol asks
// for on that way (the floor: the restart's pauses of 0.2 s, the calibration information's of
// 0.1 s), taken by a Controller in this process on the same kind of line, whose clock adds up
// every pause it is asked for.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Comparisons.h"
#include "Program.h"
#include "SimLine.h"

namespace brellix::bench {
namespace {

// The real clock, adding up the pauses it is asked for.
class PauseSum : public Clock {
 public:
  double Now() override { return real_->Now(); }
  void Pause(double seconds) override {
    paused += seconds;
    real_->Pause(seconds);
  }
  double paused = 0;

 private:
  std::shared_ptr<Clock> real_ = RealClock();
};

void Command(benchmark::State& state) {
  double seconds = 0;
  for (auto _ : state) {
    SimOnPty sim("");
    if (sim.Device().empty()) {
      state.SkipWithError("brellix-sim did not start");
      return;
    }
    const ProgramRun run = RunProgram({BRELLIX_CLI_PATH, "--port", sim.Device(), "read"});
    if (!run.exited || run.status != 0) {
      state.SkipWithError("brellix read failed");
      return;
    }
    seconds += run.wallSeconds;
  }
  state.counters["seconds"] = seconds / static_cast<double>(state.iterations());
}

void Pauses(benchmark::State& state) {
  double paused = 0;
  for (auto _ : state) {
    auto clock = std::make_shared<PauseSum>();
    LibraryOnSim line("", HeadlessUserInterface(), clock);
    if (!line.Open(state)) return;
    try {
      line.controller().QuickData();
    } catch (const automation::Error& e) {
      state.SkipWithError(e.what());
      return;
    }
    paused += clock->paused;
  }
  state.counters["seconds"] = paused / static_cast<double>(state.iterations());
}

BENCHMARK(Command)->Name("brellix read/fresh open")->Iterations(1)->UseRealTime();
BENCHMARK(Pauses)->Name("brellix read/the protocol's pauses")->Iterations(1)->UseRealTime();

using Q = Comparison::Quantity;
using S = Comparison::Shown;
using R = Comparison::Relation;
const AddComparisons added({
    {10,
     "`brellix --port P read` on a fresh open, the controller's own timing: wall time to the "
     "first record beside the sum of the protocol's pauses",
     "brellix read/fresh open", "brellix read/the protocol's pauses", Q::kCounter, "seconds",
     S::kSeconds, R::kCost, false, 1.1},
});

}  // namespace
}  // namespace brellix::bench
