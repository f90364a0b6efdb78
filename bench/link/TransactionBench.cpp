// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// SendCommand of a query whose reply is 60 characters long, against brellix-sim without delays
// over a pseudo-terminal, beside raw loops that write the same line and read the same reply up
// to its prompt: the bare loop (the write, then blocking reads), the guarded loop (the pending-
// input check first, as every transaction makes it) and a loop that makes the library's own
// calls, all four side by side in blocks taken in turn. Transactions per second, CPU time and
// system calls per transaction.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Comparisons.h"
#include "Paired.h"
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

enum class Loop { kBare, kGuarded, kCalls };

long RawTransaction(RawLine* line, Loop loop, char* reply, std::size_t capacity) {
  if (loop != Loop::kBare && RawPending(line) != 0) return -1;
  if (loop == Loop::kCalls) return RawCommand(line, "ZC", reply, capacity);
  if (RawWrite(line, "ZC\r", 3) != 0) return -1;
  return RawReadBlockingThrough(line, reply, capacity, '>');
}

// The four side by side, each on a simulator of its own, in blocks taken in turn (Paired.h).
void Transactions(benchmark::State& state) {
  LibraryOnSim library(kSimOptions);
  if (!library.Open(state)) return;
  Controller& c = library.controller();
  RawOnSim bare(kSimOptions, RawReads::kBlocking), guarded(kSimOptions, RawReads::kBlocking),
      calls(kSimOptions, RawReads::kPolled);
  for (RawOnSim* raw : {&bare, &guarded, &calls}) {
    if (!raw->Open(state)) return;
  }
  char reply[256];
  auto raw = [&](RawOnSim& on, Loop loop) {
    return [&, loop] {
      return RawTransaction(on.line(), loop, reply, sizeof reply) ==
             static_cast<long>(kReplyLength);
    };
  };
  try {
    if (c.SendCommand("ZC").size() != kReplyLength) {
      state.SkipWithError("the reply is not 60 characters");
      return;
    }
    RunPaired(
        state,
        {{"library", [&] { return c.SendCommand("ZC").size() == kReplyLength; },
          [&] { return library.SystemCalls(); }},
         {"bare", raw(bare, Loop::kBare), [&] { return bare.line()->systemCalls; }},
         {"guarded", raw(guarded, Loop::kGuarded), [&] { return guarded.line()->systemCalls; }},
         {"library's calls", raw(calls, Loop::kCalls), [&] { return calls.line()->systemCalls; }}});
  } catch (const automation::Error& e) {
    state.SkipWithError(e.what());
  }
}

BENCHMARK(Transactions)->Name("SendCommand")->UseRealTime();

constexpr const char* kCallsWhy =
    "the library makes four calls a transaction where the bare loop makes two and the guarded "
    "one three: a poll before its read, so that the wait ends on the port's own clock; a loop of "
    "raw C making the same four calls measures what they cost";

using Q = Comparison::Quantity;
using S = Comparison::Shown;
using R = Comparison::Relation;
const std::string kName = "SendCommand";
const AddComparisons added({
    {2, "SendCommand of a query, 60-character reply: transactions per second, beside the bare loop",
     kName, kName, Q::kCounter, "library s/op", S::kPerSecond, R::kRate, true, 0.9, 0, "bare s/op",
     kName, kCallsWhy, "library's calls s/op"},
    {2, "SendCommand: CPU per transaction, beside the guarded loop", kName, kName, Q::kCounter,
     "library cpu/op", S::kMicroseconds, R::kCost, false, 1.2, 0, "guarded cpu/op", kName,
     kCallsWhy, "library's calls cpu/op"},
    {2,
     "SendCommand: the library's own CPU per transaction (beyond the guarded loop's) as a share "
     "of its time on a 115200-baud line",
     kName, kName, Q::kCounter, "library cpu/op", S::kMicroseconds, R::kExcess, false, 0.01,
     kWireSeconds, "guarded cpu/op", kName, kCallsWhy, "library's calls cpu/op"},
    {2, "SendCommand: system calls per transaction, beside the guarded loop", kName, kName,
     Q::kCounter, "library calls/op", S::kCount, R::kDifference, false, 1, 0, "guarded calls/op",
     "", "the library polls before it reads so that its wait ends on the port's own clock"},
});

}  // namespace
}  // namespace brellix::bench
