// SendCommand of a query whose reply is 60 characters long, against brellix-sim without delays
// over a pseudo-terminal, beside a raw loop that writes the same line and polls and reads the
// same reply up to its prompt: transactions per second, CPU time and system calls per
// transaction.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Comparisons.h"
#include "SimLine.h"

namespace brellix::bench {
namespace {

// The start-up buffer is the query's value: "ZC" answers with it, which makes a reply of 60
// characters (echo, ACK, the buffer and ";", CR LF, ACK, CR LF, ">"). Its commands change
// nothing that the benchmark reads.
const std::string kSimOptions =
    std::string(kNoDelays) + ",startup=\"SA0;FC2;ST0;SP0;SA0;FC2;ST0;SP0;SA0;FC2;ST0;SF10\"";
constexpr std::size_t kReplyLength = 60;

void Library(benchmark::State& state) {
  LibraryOnSim line(kSimOptions);
  if (!line.Open(state)) return;
  Controller& c = line.controller();
  std::uint64_t calls = 0;
  try {
    if (c.SendCommand("ZC").size() != kReplyLength) {
      state.SkipWithError("the reply is not 60 characters");
      return;
    }
    calls = line.SystemCalls();
    for (auto _ : state) benchmark::DoNotOptimize(c.SendCommand("ZC"));
  } catch (const automation::Error& e) {
    state.SkipWithError(e.what());
    return;
  }
  SetSystemCalls(state, line.SystemCalls() - calls);
}

void Floor(benchmark::State& state) {
  RawOnSim raw(kSimOptions);
  if (!raw.Open(state)) return;
  RawLine* line = raw.line();
  char reply[256];
  const std::uint64_t calls = line->systemCalls;
  for (auto _ : state) {
    if (RawCommand(line, "ZC", reply, sizeof reply) != static_cast<long>(kReplyLength)) {
      state.SkipWithError("the reply is not 60 characters");
      return;
    }
  }
  SetSystemCalls(state, line->systemCalls - calls);
}

BENCHMARK(Library)->Name("SendCommand")->UseRealTime();
BENCHMARK(Floor)->Name("SendCommand/raw")->UseRealTime();

using Q = Comparison::Quantity;
using S = Comparison::Shown;
using R = Comparison::Relation;
const AddComparisons added({
    {2, "SendCommand of a query, 60-character reply: transactions per second", "SendCommand",
     "SendCommand/raw", Q::kRealTime, "", S::kPerSecond, R::kRate, true, 0.9},
    {2, "SendCommand: CPU per transaction", "SendCommand", "SendCommand/raw", Q::kCpuTime, "",
     S::kMicroseconds, R::kCost, false, 1.2},
    {2, "SendCommand: system calls per transaction", "SendCommand", "SendCommand/raw", Q::kCounter,
     "syscalls", S::kCount, R::kDifference, false, 1},
});

}  // namespace
}  // namespace brellix::bench
