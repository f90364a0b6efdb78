// QuickData against brellix-sim without delays over a pseudo-terminal, beside a raw loop that
// writes the same Ctrl-T and polls and reads the same reply: records per second, CPU time and
// system calls per record.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Comparisons.h"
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

void Library(benchmark::State& state, const RecordFormat& format) {
  LibraryOnSim line;
  if (!line.Open(state)) return;
  Controller& c = line.controller();
  std::uint64_t calls = 0;
  try {
    c.DataMode(format.dataMode);
    c.checkSum(format.checksum);
    c.QuickData();
    calls = line.SystemCalls();
    for (auto _ : state) c.QuickData();
  } catch (const automation::Error& e) {
    state.SkipWithError(e.what());
    return;
  }
  SetSystemCalls(state, line.SystemCalls() - calls);
}

void Floor(benchmark::State& state, const RecordFormat& format) {
  RawOnSim raw;
  if (!raw.Open(state) || !raw.Commands(state, format.rawSetup)) return;
  RawLine* line = raw.line();
  char reply[64];
  const char request = 20;  // Ctrl-T
  const std::uint64_t calls = line->systemCalls;
  for (auto _ : state) {
    if (RawWrite(line, &request, 1) != 0 ||
        RawReadExactly(line, reply, format.replyLength, 1000) != 0) {
      state.SkipWithError("the record did not come");
      return;
    }
  }
  if (format.dataMode == 0 && reply[format.replyLength - 1] != '>') {
    state.SkipWithError("the reply is not the one the library reads");
  }
  SetSystemCalls(state, line->systemCalls - calls);
}

void LibraryBinary(benchmark::State& s) {
  Library(s, kBinary);
}
void LibraryBinaryChecksum(benchmark::State& s) {
  Library(s, kBinaryChecksum);
}
void LibraryAscii(benchmark::State& s) {
  Library(s, kAscii);
}
void FloorBinary(benchmark::State& s) {
  Floor(s, kBinary);
}
void FloorBinaryChecksum(benchmark::State& s) {
  Floor(s, kBinaryChecksum);
}
void FloorAscii(benchmark::State& s) {
  Floor(s, kAscii);
}

BENCHMARK(LibraryBinary)->Name("QuickData/binary")->UseRealTime();
BENCHMARK(FloorBinary)->Name("QuickData/binary/raw")->UseRealTime();
BENCHMARK(LibraryBinaryChecksum)->Name("QuickData/binary with checksum")->UseRealTime();
BENCHMARK(FloorBinaryChecksum)->Name("QuickData/binary with checksum/raw")->UseRealTime();
BENCHMARK(LibraryAscii)->Name("QuickData/ASCII")->UseRealTime();
BENCHMARK(FloorAscii)->Name("QuickData/ASCII/raw")->UseRealTime();

std::vector<Comparison> Rows() {
  using Q = Comparison::Quantity;
  using S = Comparison::Shown;
  using R = Comparison::Relation;
  std::vector<Comparison> rows;
  for (const RecordFormat* f : {&kBinary, &kBinaryChecksum, &kAscii}) {
    const std::string lib = std::string("QuickData/") + f->name;
    const std::string figure = std::string("QuickData, ") + f->name;
    rows.push_back({1, figure + ": records per second", lib, lib + "/raw", Q::kRealTime, "",
                    S::kPerSecond, R::kRate, true, 0.9});
    rows.push_back({1, figure + ": CPU per record", lib, lib + "/raw", Q::kCpuTime, "",
                    S::kMicroseconds, R::kCost, false, 1.2});
    rows.push_back({1, figure + ": system calls per record", lib, lib + "/raw", Q::kCounter,
                    "syscalls", S::kCount, R::kDifference, false, 1});
  }
  return rows;
}
const AddComparisons added(Rows());

}  // namespace
}  // namespace brellix::bench
