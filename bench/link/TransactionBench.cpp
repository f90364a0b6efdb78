// SendCommand of a query whose reply is 60 characters long, against brellix-sim without delays
// over a pseudo-terminal, beside raw loops that write the same line and read the same reply up
// to its prompt: the bare loop (the write, then blocking reads), the guarded loop (the pending-
// input check first, as every transaction makes it) and a loop that makes the library's own
// calls. Transactions per second, CPU time and system calls per transaction.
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
// "ZC" and CR out, the reply in, at 115200 baud.
constexpr double kWireSeconds = (3 + kReplyLength) * 10.0 / 115200.0;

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

enum class Loop { kBare, kGuarded, kCalls };

long RawTransaction(RawLine* line, Loop loop, char* reply, std::size_t capacity) {
  if (loop != Loop::kBare && RawPending(line) != 0) return -1;
  if (loop == Loop::kCalls) return RawCommand(line, "ZC", reply, capacity);
  if (RawWrite(line, "ZC\r", 3) != 0) return -1;
  return RawReadBlockingThrough(line, reply, capacity, '>');
}

void Floor(benchmark::State& state, Loop loop) {
  RawOnSim raw(kSimOptions, loop == Loop::kCalls ? RawReads::kPolled : RawReads::kBlocking);
  if (!raw.Open(state)) return;
  RawLine* line = raw.line();
  char reply[256];
  const std::uint64_t calls = line->systemCalls;
  for (auto _ : state) {
    if (RawTransaction(line, loop, reply, sizeof reply) != static_cast<long>(kReplyLength)) {
      state.SkipWithError("the reply is not 60 characters");
      return;
    }
  }
  SetSystemCalls(state, line->systemCalls - calls);
}

void Bare(benchmark::State& state) {
  Floor(state, Loop::kBare);
}
void Guarded(benchmark::State& state) {
  Floor(state, Loop::kGuarded);
}
void Calls(benchmark::State& state) {
  Floor(state, Loop::kCalls);
}

BENCHMARK(Library)->Name("SendCommand")->UseRealTime();
BENCHMARK(Bare)->Name("SendCommand/bare")->UseRealTime();
BENCHMARK(Guarded)->Name("SendCommand/guarded")->UseRealTime();
BENCHMARK(Calls)->Name("SendCommand/library's calls")->UseRealTime();

constexpr const char* kCallsWhy =
    "the library makes four calls a transaction where the bare loop makes two and the guarded "
    "one three: a poll before its read, so that the wait ends on the port's own clock; a loop of "
    "raw C making the same four calls measures what they cost";

using Q = Comparison::Quantity;
using S = Comparison::Shown;
using R = Comparison::Relation;
const AddComparisons added({
    {2, "SendCommand of a query, 60-character reply: transactions per second, beside the bare loop",
     "SendCommand", "SendCommand/bare", Q::kRealTime, "", S::kPerSecond, R::kRate, true, 0.9, 0, "",
     "SendCommand/library's calls", kCallsWhy},
    {2, "SendCommand: CPU per transaction, beside the guarded loop", "SendCommand",
     "SendCommand/guarded", Q::kCpuTime, "", S::kMicroseconds, R::kCost, false, 1.2, 0, "",
     "SendCommand/library's calls", kCallsWhy},
    {2,
     "SendCommand: the library's own CPU per transaction (beyond the guarded loop's) as a share "
     "of its time on a 115200-baud line",
     "SendCommand", "SendCommand/guarded", Q::kCpuTime, "", S::kMicroseconds, R::kExcess, false,
     0.01, kWireSeconds, "", "SendCommand/library's calls", kCallsWhy},
    {2, "SendCommand: system calls per transaction, beside the guarded loop", "SendCommand",
     "SendCommand/guarded", Q::kCounter, "syscalls", S::kCount, R::kDifference, false, 1, 0, "", "",
     "the library polls before it reads so that its wait ends on the port's own clock"},
});

}  // namespace
}  // namespace brellix::bench
