// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The C interface's cost per record beside the C++ members that do the same work: a record
// from brellix-sim without delays over a pseudo-terminal (brellix_read_record beside QuickData
// and the seven fields), and streamed records from a controller in memory, where nothing but
// the library's own work is measured (brellix_stream_read of one record, and of a hundred at a
// time, beside ReadStreaming and the seven fields).
#include <benchmark/benchmark.h>
#include <brellix/brellix.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Comparisons.h"
#include "MemoryStream.h"
#include "SimLine.h"
#include "brellix/Port.h"

namespace brellix::bench {
namespace {

// The binary record with checksum that the controller in memory streams.
std::string MemoryRecord() {
  // A lead byte of zero, six 16-bit values and a checksum byte make 14 bytes in all. The values
  // mix signs, so both positive and negative numbers pass through the parsing being measured.
  std::string record(1, '\0');
  for (int v : {1234, -2, 3, -4, 5, -6}) {
    // The high byte goes first: 1234 (0x04D2) becomes 04 D2, and -2 becomes FF FE.
    record.push_back(static_cast<char>((v >> 8) & 0xFF));
    record.push_back(static_cast<char>(v & 0xFF));
  }
  unsigned sum = 0;
  for (char c : record) sum += static_cast<unsigned char>(c);
  // Only the low byte of the sum is kept. The bytes here add up to 1743 (0x6CF), so the record
  // ends in CF.
  record.push_back(static_cast<char>(sum & 0xFF));
  return record;
}

// The part before the colon has to stay the same as the name given to RegisterBackend below,
// because both stream benchmarks open this port.
constexpr const char* kMemoryStream = "c-bench-memory:";

// Both stream benchmarks call this before they open the port. The benchmark library may run a
// benchmark function several times while it settles the iteration count, so the same name is
// registered again on each run.
void RegisterMemoryStream() {
  Port::RegisterBackend(
      "c-bench-memory", [](const std::string&, const std::string&, const std::shared_ptr<Clock>&) {
        // Each open gets a stream of its own with a newly built record, so no state carries over
        // from one benchmark to the next; the arguments of the open are ignored.
        return BackendOpenResult{std::make_unique<MemoryStream>(MemoryRecord()), 1, {}};
      });
}

// The C++ side of a record: the fields a host takes after each read.
std::int32_t Fields(Controller& c) {
  // Summing gives the caller one value that depends on all seven reads, which it hands to
  // DoNotOptimize so that none of them can be dropped.
  std::int32_t sum = 0;
  for (std::int16_t i = 0; i < 7; ++i) sum += c.SensorDataRecord(i);
  return sum;
}

void QuickDataMembers(benchmark::State& state) {
  LibraryOnSim line;
  if (!line.Open(state)) return;
  Controller& c = line.controller();
  try {
    c.DataMode(1);
    // One record is read before the loop, so whatever only a first read costs stays out of the
    // timing; QuickDataC does the same.
    c.QuickData();
    for (auto _ : state) {
      c.QuickData();
      benchmark::DoNotOptimize(Fields(c));
    }
  } catch (const automation::Error& e) {
    state.SkipWithError(e.what());
  }
}

// A C handle on its own brellix-sim; null, and the benchmark skipped, when it does not open.
struct CHandle {
  brellix_controller* c = nullptr;
  // Runs on every way out of a benchmark, also with c still null, as when the simulator did not
  // start and Open was never called.
  ~CHandle() { brellix_controller_destroy(c); }
  bool Open(benchmark::State& state, const std::string& port) {
    // The port is opened only if the create succeeded; either failure ends in the same skip.
    if (brellix_controller_create(BRELLIX_REAL_CLOCK, &c) != BRELLIX_OK ||
        brellix_open(c, port.c_str(), "115200,n,8,1") != BRELLIX_OK) {
      // The fallback text is what the report shows if the library writes no message of its own
      // over it.
      char message[256] = "the C controller did not open";
      brellix_thread_last_error_text(BRELLIX_ERROR_MESSAGE, message, sizeof message, nullptr);
      state.SkipWithError(message);
      return false;
    }
    return true;
  }
};

void QuickDataC(benchmark::State& state) {
  SimOnPty sim(kNoDelays);
  // Declared after the simulator, so it is destroyed first: the controller goes while the other
  // end of its line still exists.
  CHandle h;
  if (sim.Device().empty()) {
    state.SkipWithError("brellix-sim did not start");
    return;
  }
  if (!h.Open(state, sim.Device())) return;
  std::int32_t record[7];
  if (brellix_set_data_mode(h.c, BRELLIX_DATA_MODE_BINARY) != BRELLIX_OK ||
      brellix_read_record(h.c, record) != BRELLIX_OK) {
    state.SkipWithError("the first record did not read");
    return;
  }
  for (auto _ : state) {
    if (brellix_read_record(h.c, record) != BRELLIX_OK) {
      state.SkipWithError("a record did not read");
      return;
    }
    benchmark::DoNotOptimize(record);
  }
}

void StreamMembers(benchmark::State& state) {
  RegisterMemoryStream();
  Controller c(std::make_unique<Port>(), RealClock(), HeadlessUserInterface());
  // Set ahead of OpenPort, in the same order as in StreamC, so that both sides measure a
  // controller set up alike.
  c.ResetOnOpen(false);
  c.OpenPort(kMemoryStream);
  c.lfEnabled(true);
  c.DataMode(1);
  c.DataType(2);
  c.checkSum(true);
  c.EnableAxes("FX FY FZ TX TY TZ");
  c.StartStreaming();
  c.ReadStreaming();
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.ReadStreaming());
    benchmark::DoNotOptimize(Fields(c));
  }
  // Fx is the first of the six values in MemoryRecord. Without this check, a stream that was
  // misread would still report a plausible time.
  if (c.Fx() != 1234) state.SkipWithError("the record did not parse");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Records read `batch` at a time; each iteration is one record.
void StreamC(benchmark::State& state, std::size_t batch) {
  RegisterMemoryStream();
  CHandle h;
  // CHandle::Open does not fit here, since the reset setting has to come between create and open.
  // The chain stops at the first call that fails, so no later step runs on a half-prepared
  // controller.
  if (brellix_controller_create(BRELLIX_REAL_CLOCK, &h.c) != BRELLIX_OK ||
      brellix_set_reset_on_open(h.c, 0) != BRELLIX_OK ||
      brellix_open(h.c, kMemoryStream, nullptr) != BRELLIX_OK ||
      brellix_set_line_feeds(h.c, 1) != BRELLIX_OK ||
      brellix_set_data_mode(h.c, BRELLIX_DATA_MODE_BINARY) != BRELLIX_OK ||
      brellix_set_data_type(h.c, BRELLIX_DATA_TYPE_ENABLED) != BRELLIX_OK ||
      brellix_set_checksum(h.c, 1) != BRELLIX_OK ||
      brellix_enable_axes(h.c, "FX FY FZ TX TY TZ") != BRELLIX_OK ||
      brellix_stream_start(h.c) != BRELLIX_OK) {
    state.SkipWithError("the C controller did not start its stream");
    return;
  }
  // Records lie one after another, seven values each: a batch of 100 takes 700 values, and record
  // n starts at 7 * n.
  std::vector<std::int32_t> records(7 * batch);
  std::size_t read = 0;
  std::size_t left = 0;
  for (auto _ : state) {
    // The library is called only when the last batch is used up, so with a batch of 100 its cost
    // spreads over 100 iterations. A call that returns fewer records just brings the next call
    // sooner.
    if (left == 0) {
      if (brellix_stream_read(h.c, records.data(), batch, &read) != BRELLIX_OK) {
        state.SkipWithError("a record of the stream did not read");
        return;
      }
      left = read;
    }
    --left;
    // Records are taken from the last to the first: after a read of 100, left is 99 and the index
    // 694, and the final one uses index 1.
    benchmark::DoNotOptimize(records[7 * left + 1]);
  }
  // The buffer starts as zeros, so this also catches a read that reported success but stored
  // nothing.
  if (records[1] != 1234) state.SkipWithError("the record did not parse");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// The BENCHMARK macro takes a function of the state alone, so the batch size is bound in these
// small wrappers.
void StreamCOne(benchmark::State& state) {
  StreamC(state, 1);
}
void StreamCHundred(benchmark::State& state) {
  StreamC(state, 100);
}

// The simulator works in another process, and waiting for it uses no CPU time here, so these two
// are timed by the wall clock. The in-memory ones below keep the default CPU time.
BENCHMARK(QuickDataMembers)->Name("C interface/QuickData/C++ members")->UseRealTime();
BENCHMARK(QuickDataC)->Name("C interface/QuickData/brellix_read_record")->UseRealTime();
BENCHMARK(StreamMembers)->Name("C interface/stream in memory/C++ members");
BENCHMARK(StreamCOne)->Name("C interface/stream in memory/brellix_stream_read of 1");
BENCHMARK(StreamCHundred)->Name("C interface/stream in memory/brellix_stream_read of 100");

std::vector<Comparison> Rows() {
  using Q = Comparison::Quantity;
  using S = Comparison::Shown;
  using R = Comparison::Relation;
  // These prefixes and the endings added below must spell the registered benchmark names exactly,
  // since a row refers to its two benchmarks by name.
  const std::string quick = "C interface/QuickData/";
  const std::string stream = "C interface/stream in memory/";
  return {
      {5, "C interface, a record from brellix-sim: time per record beside the C++ members",
       quick + "brellix_read_record", quick + "C++ members", Q::kRealTime, "", S::kMicroseconds,
       R::kCost, false, 1.05},
      {5, "C interface, a record from brellix-sim: CPU per record beside the C++ members",
       quick + "brellix_read_record", quick + "C++ members", Q::kCpuTime, "", S::kMicroseconds,
       R::kCost, false, 1.05},
      {5,
       "C interface, streamed records in memory, one a call: CPU per record beside the C++ "
       "members",
       stream + "brellix_stream_read of 1", stream + "C++ members", Q::kCpuTime, "",
       S::kMicroseconds, R::kCost, false, 1.05},
      {5,
       "C interface, streamed records in memory, 100 a call: CPU per record beside the C++ "
       "members",
       stream + "brellix_stream_read of 100", stream + "C++ members", Q::kCpuTime, "",
       S::kMicroseconds, R::kCost, false, 1.05},
  };
}
// Constructed during static initialization, so the rows are handed over without any call from
// main.
const AddComparisons added(Rows());

}  // namespace
}  // namespace brellix::bench
