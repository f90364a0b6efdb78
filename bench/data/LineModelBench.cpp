// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Records on the simulator's line models instead of the pseudo-terminal's whole replies: a UART
// at 115200 baud (one byte after another, ten bits a byte) and a USB adapter behind latency
// timers of 1 ms and 16 ms (the UART's bytes handed over in packets of 62 bytes when the timer
// runs out or the packet is full). The simulator answers at once (no-delays), so the line is
// all that takes time: records per second beside the line's physical limit, for QuickData in
// binary and for a binary stream with checksum. The limit is what the line model can carry:
// the controller's bytes at the baud rate (the host's bytes reach the controller at once on
// every model), and for a single record on USB the latency ticks its bytes need, since the
// next request can go only once the record's last packet has come.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Comparisons.h"
#include "SimLine.h"

namespace brellix::bench {
namespace {

constexpr double kBaud = 115200;
constexpr double kByteSeconds = 10.0 / kBaud;

struct Line {
  const char* name;  // the simulator's line=
  double latency;    // the USB adapter's latency timer, seconds; 0 for the UART
};

const Line kLines[] = {{"uart", 0}, {"usb:1", 0.001}, {"usb:16", 0.016}};

// Data type R, six axes, narrow fields: 13 bytes; with the checksum 14.
constexpr std::size_t kRecordBytes = 13;
constexpr std::size_t kStreamRecordBytes = 14;

double RecordLimit(const Line& line) {
  const double bytes = static_cast<double>(kRecordBytes) * kByteSeconds;
  return line.latency > 0 ? std::ceil(bytes / line.latency - 1e-9) * line.latency : bytes;
}

double StreamLimit() {
  // A stream fills the adapter's packets faster than its timer runs out: the bytes set the pace.
  return static_cast<double>(kStreamRecordBytes) * kByteSeconds;
}

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Rates(benchmark::State& state, double seconds, double limit) {
  state.counters["s/record"] = seconds / static_cast<double>(state.iterations());
  state.counters["limit"] = limit;
}

// Skipped with the reason when the simulator does not start on the line model.
constexpr const char* kNoLineModels =
    "brellix-sim did not start on this line model (a simulator without line models)";

void Record(benchmark::State& state, const Line& line) {
  LibraryOnSim sim(std::string(kNoDelays) + ",line=" + line.name);
  if (!sim.Open(state, kNoLineModels)) return;
  Controller& c = sim.controller();
  double seconds = 0;
  try {
    c.DataMode(1);
    c.checkSum(false);
    c.QuickData();
    const double begun = Seconds();
    for (auto _ : state) c.QuickData();
    seconds = Seconds() - begun;
  } catch (const automation::Error& e) {
    state.SkipWithError(e.what());
    return;
  }
  Rates(state, seconds, RecordLimit(line));
}

void Stream(benchmark::State& state, const Line& line) {
  LibraryOnSim sim(std::string(kNoDelays) + ",line=" + line.name);
  if (!sim.Open(state, kNoLineModels)) return;
  Controller& c = sim.controller();
  double seconds = 0;
  try {
    c.SampleFrequency(10000);
    c.DataMode(1);
    c.DataType(2);
    c.checkSum(true);
    c.EnableAxes("FX FY FZ TX TY TZ");
    c.StartStreaming();
    for (int i = 0; i < 20; ++i) c.ReadStreaming();  // the stream runs at its pace
    const double begun = Seconds();
    for (auto _ : state) benchmark::DoNotOptimize(c.ReadStreaming());
    seconds = Seconds() - begun;
    c.StopStreaming();
  } catch (const automation::Error& e) {
    state.SkipWithError(e.what());
    return;
  }
  Rates(state, seconds, StreamLimit());
}

// The same on the same line model, in raw C: Ctrl-T, then poll and read until the record is
// whole; or the stream's records taken out of bursts, their checksums tested. What the line and
// the two processes at its ends allow on this machine.
void RawRecord(benchmark::State& state, const Line& line) {
  RawOnSim raw(std::string(kNoDelays) + ",line=" + line.name);
  if (!raw.Open(state, kNoLineModels) || !raw.Commands(state, {"CDB"})) return;
  char reply[kRecordBytes];
  const char request = 20;  // Ctrl-T
  const double begun = Seconds();
  for (auto _ : state) {
    if (RawWrite(raw.line(), &request, 1) != 0 ||
        RawReadExactly(raw.line(), reply, sizeof reply, 1000) != 0) {
      state.SkipWithError("the record did not come");
      return;
    }
  }
  Rates(state, Seconds() - begun, RecordLimit(line));
}

void RawStreamReader(benchmark::State& state, const Line& line) {
  RawOnSim raw(std::string(kNoDelays) + ",line=" + line.name);
  if (!raw.Open(state, kNoLineModels) || !raw.Commands(state, {"CDB", "CDE"})) return;
  char answer[8];
  if (RawWrite(raw.line(), "QS\r", 3) != 0 || RawReadExactly(raw.line(), answer, 5, 1000) != 0) {
    state.SkipWithError("the stream did not start");
    return;
  }
  auto stream = std::make_unique<RawStream>();
  RawStreamStart(stream.get(), raw.line());
  for (int i = 0; i < 20; ++i) RawStreamRecord(stream.get(), kStreamRecordBytes, 1);
  const double begun = Seconds();
  for (auto _ : state) {
    if (RawStreamRecord(stream.get(), kStreamRecordBytes, 1) == nullptr) {
      state.SkipWithError("a record of the stream did not read");
      return;
    }
  }
  Rates(state, Seconds() - begun, StreamLimit());
}

std::string RecordName(const Line& line) {
  return std::string("Line ") + line.name + "/QuickData binary";
}
std::string StreamName(const Line& line) {
  return std::string("Line ") + line.name + "/stream binary with checksum";
}

const int registered = [] {
  for (const Line& line : kLines) {
    benchmark::RegisterBenchmark(RecordName(line).c_str(), [&line](benchmark::State& s) {
      Record(s, line);
    })->UseRealTime();
    benchmark::RegisterBenchmark(StreamName(line).c_str(), [&line](benchmark::State& s) {
      Stream(s, line);
    })->UseRealTime();
    benchmark::RegisterBenchmark((RecordName(line) + "/raw").c_str(), [&line](benchmark::State& s) {
      RawRecord(s, line);
    })->UseRealTime();
    benchmark::RegisterBenchmark((StreamName(line) + "/raw").c_str(), [&line](benchmark::State& s) {
      RawStreamReader(s, line);
    })->UseRealTime();
  }
  return 0;
}();

constexpr const char* kRawRecordWhy =
    "a loop of raw C on the same line model (Ctrl-T, then poll and read until the record is "
    "whole) measures what the line allows here: beyond the line's time, each record waits for "
    "the round trip between the simulator and the reader, two processes woken by the bytes";
constexpr const char* kRawStreamWhy =
    "a raw reader on the same line model measures the rate the simulator's stream reaches on "
    "that line";

std::vector<Comparison> Rows() {
  using Q = Comparison::Quantity;
  using S = Comparison::Shown;
  using R = Comparison::Relation;
  std::vector<Comparison> rows;
  for (const Line& line : kLines) {
    const std::string on = line.latency > 0
                               ? std::string("a USB adapter with a latency timer of ") +
                                     (line.latency < 0.01 ? "1 ms" : "16 ms")
                               : std::string("a UART at 115200 baud");
    rows.push_back({11,
                    "QuickData, binary, on " + on +
                        ": records per second beside the line's "
                        "limit",
                    RecordName(line), RecordName(line), Q::kCounter, "s/record", S::kPerSecond,
                    R::kRate, true, 0.99, 0, "limit", RecordName(line) + "/raw", kRawRecordWhy});
    rows.push_back({11,
                    "Streaming, binary with checksum, on " + on +
                        ": records per second beside the line's limit",
                    StreamName(line), StreamName(line), Q::kCounter, "s/record", S::kPerSecond,
                    R::kRate, true, 0.99, 0, "limit", StreamName(line) + "/raw", kRawStreamWhy});
  }
  return rows;
}
const AddComparisons added(Rows());

}  // namespace
}  // namespace brellix::bench
