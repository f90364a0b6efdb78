// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// QuickData against brellix-sim without delays over a pseudo-terminal, beside raw loops that
// write the same Ctrl-T and read the same reply: the bare loop (the write and one blocking
// read), the guarded loop (the bare one with the pending-input check before the request and the
// purge after the record, the guards a record read must make) and a loop that makes the very
// calls the library makes, which shows what bounds a row that misses. Records per second, CPU
// time and system calls per record.
//
// The four run side by side in one benchmark, each on a simulator of its own, in blocks of a
// few dozen records taken in turn: on a shared machine the load changes from one second to the
// next, and blocks a few milliseconds apart see the same load, where benchmarks run one after
// another do not.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Comparisons.h"
#include "Paired.h"
#include "SimLine.h"

namespace brellix::bench {
namespace {

struct RecordFormat {
  const char* name;
  std::int16_t dataMode;
  bool checksum;
  std::vector<const char*> rawSetup;  // the same format for the raw floor
  std::size_t replyLength;            // the record and what follows it to the prompt
};

// Data type R, six axes, narrow fields (the simulator's firmware 6.01 without a 16-bit matrix).
const RecordFormat kBinary{"binary", 1, false, {"CDB"}, 13};
const RecordFormat kBinaryChecksum{"binary with checksum", 1, true, {"CDB", "CDE"}, 14};
const RecordFormat kAscii{"ASCII", 0, false, {}, 43 + 3};  // the record, CR LF, ">"

// The time a record takes on a line of 115200 baud: Ctrl-T out, the reply in, ten bits a byte.
double WireSeconds(const RecordFormat& f) {
  return static_cast<double>(1 + f.replyLength) * 10.0 / 115200.0;
}

// Which raw loop: the calls each makes for one record.
enum class Loop {
  kBare,     // write, blocking read
  kGuarded,  // FIONREAD, write, blocking read, tcflush
  kCalls,    // FIONREAD, write, poll, read, FIONREAD, tcflush: the library's own calls
};

bool RawRecord(RawLine* line, Loop loop, char* reply, std::size_t length) {
  const char request = 20;  // Ctrl-T
  if (loop != Loop::kBare && RawPending(line) != 0) return false;
  if (RawWrite(line, &request, 1) != 0) return false;
  if (loop == Loop::kCalls) {
    if (RawReadExactly(line, reply, length, 1000) != 0 || RawPending(line) != 0) return false;
  } else if (RawReadBlocking(line, reply, length) != 0) {
    return false;
  }
  return loop == Loop::kBare || RawPurge(line) == 0;
}

void Records(benchmark::State& state, const RecordFormat& format) {
  LibraryOnSim library;
  if (!library.Open(state)) return;
  Controller& c = library.controller();
  RawOnSim bare(kNoDelays, RawReads::kBlocking), guarded(kNoDelays, RawReads::kBlocking),
      calls(kNoDelays, RawReads::kPolled);
  for (RawOnSim* raw : {&bare, &guarded, &calls}) {
    if (!raw->Open(state) || !raw->Commands(state, format.rawSetup)) return;
  }
  char reply[64] = {};
  auto raw = [&](RawOnSim& on, Loop loop) {
    return [&, loop] {
      if (!RawRecord(on.line(), loop, reply, format.replyLength)) return false;
      return format.dataMode != 0 || reply[format.replyLength - 1] == '>';
    };
  };
  try {
    c.DataMode(format.dataMode);
    c.checkSum(format.checksum);
    c.QuickData();
    RunPaired(
        state,
        {{"library",
          [&] {
            c.QuickData();
            return true;
          },
          [&] { return library.SystemCalls(); }},
         {"bare", raw(bare, Loop::kBare), [&] { return bare.line()->systemCalls; }},
         {"guarded", raw(guarded, Loop::kGuarded), [&] { return guarded.line()->systemCalls; }},
         {"library's calls", raw(calls, Loop::kCalls), [&] { return calls.line()->systemCalls; }}});
  } catch (const automation::Error& e) {
    state.SkipWithError(e.what());
  }
}

void Binary(benchmark::State& s) {
  Records(s, kBinary);
}
void BinaryChecksum(benchmark::State& s) {
  Records(s, kBinaryChecksum);
}
void Ascii(benchmark::State& s) {
  Records(s, kAscii);
}
BENCHMARK(Binary)->Name("QuickData/binary")->UseRealTime();
BENCHMARK(BinaryChecksum)->Name("QuickData/binary with checksum")->UseRealTime();
BENCHMARK(Ascii)->Name("QuickData/ASCII")->UseRealTime();

constexpr const char* kCallsWhy =
    "the library makes six calls a record where the bare loop makes two and the guarded one "
    "four: a poll before its read, so that the wait ends on the port's own clock, and a look "
    "(FIONREAD) at what follows the record; a loop of raw C making the same six calls measures "
    "what they cost";

std::vector<Comparison> Rows() {
  using Q = Comparison::Quantity;
  using S = Comparison::Shown;
  using R = Comparison::Relation;
  std::vector<Comparison> rows;
  for (const RecordFormat* f : {&kBinary, &kBinaryChecksum, &kAscii}) {
    const std::string name = std::string("QuickData/") + f->name;
    const std::string figure = std::string("QuickData, ") + f->name;
    rows.push_back({1, figure + ": records per second, beside the bare loop", name, name,
                    Q::kCounter, "library s/op", S::kPerSecond, R::kRate, true, 0.9, 0, "bare s/op",
                    name, kCallsWhy, "library's calls s/op"});
    rows.push_back({1, figure + ": CPU per record, beside the guarded loop", name, name,
                    Q::kCounter, "library cpu/op", S::kMicroseconds, R::kCost, false, 1.2, 0,
                    "guarded cpu/op", name, kCallsWhy, "library's calls cpu/op"});
    rows.push_back({1,
                    figure + ": the library's own CPU per record (beyond the guarded loop's) as a "
                             "share of the record's time on a 115200-baud line",
                    name, name, Q::kCounter, "library cpu/op", S::kMicroseconds, R::kExcess, false,
                    0.01, WireSeconds(*f), "guarded cpu/op", name, kCallsWhy,
                    "library's calls cpu/op"});
    rows.push_back({1, figure + ": system calls per record, beside the guarded loop", name, name,
                    Q::kCounter, "library calls/op", S::kCount, R::kDifference, false, 1, 0,
                    "guarded calls/op", "",
                    "the guarded loop blocks in one read, the library polls before it reads so "
                    "that its wait ends on the port's own clock (one call), and it looks with "
                    "FIONREAD at what follows the record (one call)"});
  }
  return rows;
}
const AddComparisons added(Rows());

}  // namespace
}  // namespace brellix::bench
