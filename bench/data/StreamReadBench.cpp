// The cost of reading a record stream: brellix-sim without delays sends records back to back
// as fast as they are read, and a Controller reads them with ReadStreaming, beside a raw reader
// that takes the same records out of the same kind of stream with poll and read and checks and
// converts what the library checks and converts (an error report, the checksum or the line's
// length and characters, the seven values). Each iteration is one record: records per second
// and the reader's CPU time per record.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Comparisons.h"
#include "SimLine.h"

namespace {

using brellix::bench::LibraryOnSim;
using brellix::bench::RawOnSim;

struct StreamFormat {
  const char* name;
  std::int16_t mode, type;
  bool checksum;
  bool lineFeeds;
  std::vector<const char*> rawSetup;  // the same format for the raw reader
  std::size_t answer;                 // what "QS" answers before the first record
  std::size_t record;                 // bytes of one record
};

// Data type R, six axes, narrow fields.
const StreamFormat kBinaryChecksum{"binary with checksum", 1, 2, true, true, {"CDB", "CDE"}, 5, 14};
const StreamFormat kAscii{"ASCII", 0, 2, false, true, {"CL1"}, 7, 45};

std::int64_t Records(benchmark::State& state) {
  return static_cast<std::int64_t>(state.iterations());
}

void LibraryStream(benchmark::State& state, const StreamFormat& f,
                   const std::string& options = brellix::bench::kNoDelays,
                   std::int16_t sampleFrequency = 10000) {
  LibraryOnSim line(options);
  if (!line.Open(state)) return;
  brellix::Controller& controller = line.controller();
  std::uint64_t calls = 0;
  try {
    controller.SampleFrequency(sampleFrequency);
    controller.lfEnabled(f.lineFeeds);
    controller.DataMode(f.mode);
    controller.DataType(f.type);
    controller.checkSum(f.checksum);
    controller.EnableAxes("FX FY FZ TX TY TZ");
    controller.StartStreaming();
    controller.ReadStreaming();  // the stream is running
    calls = line.SystemCalls();
    for (auto _ : state) benchmark::DoNotOptimize(controller.ReadStreaming());
    controller.StopStreaming();
  } catch (const automation::Error& e) {
    state.SkipWithError(e.what());
    return;
  }
  brellix::bench::SetSystemCalls(state, line.SystemCalls() - calls);
  state.SetItemsProcessed(Records(state));
}

void RawReader(benchmark::State& state, const StreamFormat& f) {
  RawOnSim raw;
  if (!raw.Open(state) || !raw.Commands(state, f.rawSetup)) return;
  RawLine* line = raw.line();
  char answer[16];
  if (RawWrite(line, "QS\r", 3) != 0 || RawReadExactly(line, answer, f.answer, 1000) != 0) {
    state.SkipWithError("the stream did not start");
    return;
  }
  auto stream = std::make_unique<RawStream>();
  RawStreamStart(stream.get(), line);
  const std::uint64_t calls = line->systemCalls;
  for (auto _ : state) {
    std::size_t size = f.record;
    const char* record = f.mode != 0 ? RawStreamRecord(stream.get(), f.record, 0)
                                     : RawStreamLine(stream.get(), '\n', &size);
    std::int32_t values[7];
    const int refused = record == nullptr ? -1
                        : f.mode != 0     ? RawBinaryValues(record, size, f.checksum, values)
                                          : RawAsciiValues(record, size, f.record, values);
    if (refused != 0) {
      state.SkipWithError("a record of the stream did not read");
      return;
    }
    benchmark::DoNotOptimize(values);
  }
  brellix::bench::SetSystemCalls(state, line->systemCalls - calls);
  state.SetItemsProcessed(Records(state));
}

void StreamBinaryChecksum(benchmark::State& state) {
  LibraryStream(state, kBinaryChecksum);
}
void RawStreamBinaryChecksum(benchmark::State& state) {
  RawReader(state, kBinaryChecksum);
}
void StreamAscii(benchmark::State& state) {
  LibraryStream(state, kAscii);
}
void RawStreamAscii(benchmark::State& state) {
  RawReader(state, kAscii);
}
// A slow stream with the controller's own timing: the reader waits 10 ms for every record and
// must not spend them on the CPU.
void StreamAsciiAt100Hz(benchmark::State& state) {
  LibraryStream(state, kAscii, "", 100);
}

BENCHMARK(StreamBinaryChecksum)->Name("Stream/binary with checksum")->UseRealTime();
BENCHMARK(RawStreamBinaryChecksum)->Name("Stream/binary with checksum/raw")->UseRealTime();
BENCHMARK(StreamAscii)->Name("Stream/ASCII")->UseRealTime();
BENCHMARK(RawStreamAscii)->Name("Stream/ASCII/raw")->UseRealTime();
BENCHMARK(StreamAsciiAt100Hz)->Name("Stream/ASCII at 100 Hz")->UseRealTime();

std::vector<brellix::bench::Comparison> Rows() {
  using brellix::bench::Comparison;
  using Q = Comparison::Quantity;
  using S = Comparison::Shown;
  using R = Comparison::Relation;
  std::vector<Comparison> rows;
  for (const StreamFormat* f : {&kBinaryChecksum, &kAscii}) {
    const std::string lib = std::string("Stream/") + f->name;
    const std::string figure = std::string("Streaming, ") + f->name;
    rows.push_back({3, figure + ": records per second, beside a raw reader", lib, lib + "/raw",
                    Q::kRealTime, "", S::kPerSecond, R::kRate, true, 0.9});
    rows.push_back({3,
                    figure + ": CPU per record, beside a raw reader that checks and converts "
                             "the same",
                    lib, lib + "/raw", Q::kCpuTime, "", S::kMicroseconds, R::kCost, false, 1.2});
  }
  return rows;
}
const brellix::bench::AddComparisons added(Rows());

}  // namespace
