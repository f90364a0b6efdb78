// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The cost of reading a record stream: brellix-sim without delays sends records back to back
// as fast as they are read, and a Controller reads them with ReadStreaming, beside a raw reader
// that takes the same records out of the same kind of stream with poll and read and checks and
// converts what the library checks and converts (an error report, the checksum or the line's
// length and characters, the seven values). Each iteration is one record: records per second
// and the reader's CPU time per record.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Comparisons.h"
#include "MemoryStream.h"
#include "Paired.h"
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

// The library and the raw reader side by side, each on a simulator of its own, in blocks of
// records taken in turn (Paired.h): blocks a moment apart see the same load of the machine.
void Streams(benchmark::State& state, const StreamFormat& f) {
  LibraryOnSim library;
  RawOnSim raw;
  if (!library.Open(state) || !raw.Open(state) || !raw.Commands(state, f.rawSetup)) return;
  brellix::Controller& controller = library.controller();
  RawLine* line = raw.line();
  char answer[16];
  if (RawWrite(line, "QS\r", 3) != 0 || RawReadExactly(line, answer, f.answer, 1000) != 0) {
    state.SkipWithError("the stream did not start");
    return;
  }
  auto stream = std::make_unique<RawStream>();
  RawStreamStart(stream.get(), line);
  auto rawRecord = [&] {
    std::size_t size = f.record;
    const char* record = f.mode != 0 ? RawStreamRecord(stream.get(), f.record, 0)
                                     : RawStreamLine(stream.get(), '\n', &size);
    std::int32_t values[7];
    const int refused = record == nullptr ? -1
                        : f.mode != 0     ? RawBinaryValues(record, size, f.checksum, values)
                                          : RawAsciiValues(record, size, f.record, values);
    benchmark::DoNotOptimize(values);
    return refused == 0;
  };
  try {
    controller.SampleFrequency(10000);
    controller.lfEnabled(f.lineFeeds);
    controller.DataMode(f.mode);
    controller.DataType(f.type);
    controller.checkSum(f.checksum);
    controller.EnableAxes("FX FY FZ TX TY TZ");
    controller.StartStreaming();
    controller.ReadStreaming();  // the stream is running
    brellix::bench::RunPaired(state,
                              {{"library",
                                [&] {
                                  benchmark::DoNotOptimize(controller.ReadStreaming());
                                  return true;
                                },
                                [&] { return library.SystemCalls(); }},
                               {"raw", rawRecord, [&] { return line->systemCalls; }}},
                              2000);
    controller.StopStreaming();
  } catch (const automation::Error& e) {
    state.SkipWithError(e.what());
  }
}

void StreamBinaryChecksum(benchmark::State& state) {
  Streams(state, kBinaryChecksum);
}
void StreamAscii(benchmark::State& state) {
  Streams(state, kAscii);
}
// A slow stream with the controller's own timing: the reader waits 10 ms for every record and
// must not spend them on the CPU.
void StreamAsciiAt100Hz(benchmark::State& state) {
  LibraryStream(state, kAscii, "", 100);
}

BENCHMARK(StreamBinaryChecksum)->Name("Stream/binary with checksum")->UseRealTime();
BENCHMARK(StreamAscii)->Name("Stream/ASCII")->UseRealTime();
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
    rows.push_back({3, figure + ": records per second, beside a raw reader", lib, lib, Q::kCounter,
                    "library s/op", S::kPerSecond, R::kRate, true, 0.9, 0, "raw s/op"});
    rows.push_back({3,
                    figure + ": CPU per record, beside a raw reader that checks and converts "
                             "the same",
                    lib, lib, Q::kCounter, "library cpu/op", S::kMicroseconds, R::kCost, false, 1.2,
                    0, "raw cpu/op", "",
                    "what the library spends on a record beyond the raw reader is its own work "
                    "on it, measured in memory without a line in the row \"the library's own work "
                    "per record, in memory\" below"});
  }
  // The work on a record itself, without a line: the library's (its port's buffer, the shape
  // and the checksum, the values, the record returned as a string) beside the raw reader's
  // checks and conversion.
  for (const auto& [memory, f] : {std::pair{"binary", &kBinaryChecksum}, {"ASCII", &kAscii}}) {
    const std::string name = std::string("Stream/parse ") + memory + " from memory";
    rows.push_back({3,
                    std::string("Streaming, ") + f->name +
                        ": the library's own work per record, in memory, beside the raw "
                        "reader's checks and conversion in memory",
                    name, name + "/raw", Q::kCpuTime, "", S::kMicroseconds, R::kCost, false, 1.2, 0,
                    "", "",
                    "the library takes each record out of its port's buffer as a string of its "
                    "own, tests its shape (an ASCII line character by character), converts it "
                    "and returns it as a string, where the raw reader converts it where it lies; "
                    "the row gives what that costs a record"});
  }
  return rows;
}
const brellix::bench::AddComparisons added(Rows());

void RunMemoryStream(benchmark::State& state, const StreamFormat& f, const std::string& record) {
  brellix::Port::RegisterBackend("memory-stream", [record](const std::string&, const std::string&,
                                                           const std::shared_ptr<brellix::Clock>&) {
    return brellix::BackendOpenResult{
        std::make_unique<brellix::bench::MemoryStream>(record), 1, {}};
  });
  brellix::Controller controller(std::make_unique<brellix::Port>(), brellix::RealClock(),
                                 brellix::HeadlessUserInterface());
  controller.ResetOnOpen(false);
  controller.OpenPort("memory-stream:");
  controller.lfEnabled(f.lineFeeds);
  controller.DataMode(f.mode);
  controller.DataType(f.type);
  controller.checkSum(f.checksum);
  if (f.type == 2) controller.EnableAxes("FX FY FZ TX TY TZ");
  controller.StartStreaming();
  controller.ReadStreaming();
  for (auto _ : state) benchmark::DoNotOptimize(controller.ReadStreaming());
  if (controller.Fx() != 1234) state.SkipWithError("the record did not parse");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

std::string BinaryRecord() {
  std::string r(1, '\0');
  for (int v : {1234, -2, 3, -4, 5, -6}) {
    r.push_back(static_cast<char>((v >> 8) & 0xFF));
    r.push_back(static_cast<char>(v & 0xFF));
  }
  unsigned sum = 0;
  for (char c : r) sum += static_cast<unsigned char>(c);
  return r + static_cast<char>(sum & 0xFF);
}

// The reader's own cost per record, for comparison with the figures above.
void BM_ParseBinaryChecksumFromMemory(benchmark::State& state) {
  RunMemoryStream(state, kBinaryChecksum, BinaryRecord());
}
void BM_ParseAsciiWithLineFeedsFromMemory(benchmark::State& state) {
  RunMemoryStream(state, kAscii, "0,  1234,    -2,     3,    -4,     5,    -6\r\n");
}
BENCHMARK(BM_ParseBinaryChecksumFromMemory)->Name("Stream/parse binary from memory");
BENCHMARK(BM_ParseAsciiWithLineFeedsFromMemory)->Name("Stream/parse ASCII from memory");

// The raw reader's own work on the same records in memory: the records of a burst taken one at
// a time (a memchr for each line's end), checked and converted.
void RawWorkInMemory(benchmark::State& state, const StreamFormat& f, const std::string& record) {
  std::string burst;
  while (burst.size() < 2048) burst += record;
  std::size_t at = 0;
  for (auto _ : state) {
    if (at + record.size() > burst.size()) at = 0;
    const char* start = burst.data() + at;
    std::size_t size = record.size();
    if (f.mode == 0) {
      const void* end = std::memchr(start, '\n', burst.size() - at);
      size = static_cast<std::size_t>(static_cast<const char*>(end) - start) + 1;
    }
    std::int32_t values[7];
    const int refused = f.mode != 0 ? RawBinaryValues(start, size, f.checksum, values)
                                    : RawAsciiValues(start, size, f.record, values);
    if (refused != 0) {
      state.SkipWithError("the record did not convert");
      return;
    }
    benchmark::DoNotOptimize(values);
    at += size;
  }
}
void BM_RawBinaryInMemory(benchmark::State& state) {
  RawWorkInMemory(state, kBinaryChecksum, BinaryRecord());
}
void BM_RawAsciiInMemory(benchmark::State& state) {
  RawWorkInMemory(state, kAscii, "0,  1234,    -2,     3,    -4,     5,    -6\r\n");
}
BENCHMARK(BM_RawBinaryInMemory)->Name("Stream/parse binary from memory/raw");
BENCHMARK(BM_RawAsciiInMemory)->Name("Stream/parse ASCII from memory/raw");

}  // namespace
