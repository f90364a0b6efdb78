// The cost of reading a record stream: brellix-sim serves a pseudo-terminal and sends records
// as fast as its line allows; a Controller on the other end reads them with ReadStreaming.
// Each iteration is one record: "Time" is the wall time per record, "CPU" the reader's CPU
// time per record. A reader that waits by blocking shows a CPU time far below the wall time
// whenever the line, not the parser, sets the pace.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "SimOnPty.h"
#include "automation/Error.h"
#include "brellix/Controller.h"
#include "brellix/Port.h"
#include "brellix/UserInterface.h"
#include "link/DeviceBackend.h"

namespace {

using brellix::bench::SimOnPty;

// The device backend under a scheme of its own, so the benchmark can count its system calls.
brellix::FdBackend* openedBackend = nullptr;

void RegisterCountedDevices() {
  brellix::Port::RegisterBackend("counted", [](const std::string& name, const std::string& options,
                                               const std::shared_ptr<brellix::Clock>&) {
    brellix::BackendOpenResult opened =
        brellix::DeviceBackend::Open(name.substr(name.find(':') + 1), options);
    openedBackend = static_cast<brellix::FdBackend*>(opened.backend.get());
    return opened;
  });
}

struct StreamFormat {
  std::int16_t mode, type;
  bool checksum;
  bool lineFeeds;
  std::int16_t sampleFrequency;
};

void RunStream(benchmark::State& state, const StreamFormat& f) {
  SimOnPty sim("vary=3");
  if (sim.Device().empty()) {
    state.SkipWithError("brellix-sim did not start");
    return;
  }
  auto clock = brellix::RealClock();
  brellix::Controller controller(std::make_unique<brellix::Port>(clock), clock,
                                 brellix::HeadlessUserInterface());
  std::size_t bytes = 0;
  std::uint64_t readsBefore = 0, pollsBefore = 0;
  try {
    RegisterCountedDevices();
    controller.OpenPort("counted:" + sim.Device(), "115200,n,8,1");
    controller.SampleFrequency(f.sampleFrequency);
    controller.lfEnabled(f.lineFeeds);
    controller.DataMode(f.mode);
    controller.DataType(f.type);
    controller.checkSum(f.checksum);
    controller.EnableAxes("FX FY FZ TX TY TZ");
    controller.StartStreaming();
    controller.ReadStreaming();  // the stream is running
    readsBefore = openedBackend->ReadCalls();
    pollsBefore = openedBackend->PollCalls();
    for (auto _ : state) {
      std::string rec = controller.ReadStreaming();
      bytes += rec.size();
      benchmark::DoNotOptimize(rec);
    }
    controller.StopStreaming();
  } catch (const automation::Error& e) {
    state.SkipWithError(e.what());
    return;
  }
  const double records = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["reads/record"] =
      static_cast<double>(openedBackend->ReadCalls() - readsBefore) / records;
  state.counters["polls/record"] =
      static_cast<double>(openedBackend->PollCalls() - pollsBefore) / records;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["bytes/record"] =
      static_cast<double>(bytes) /
      static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

// As fast as the simulated 115200-baud line carries them.
void BM_StreamBinaryChecksum(benchmark::State& state) {
  RunStream(state, {1, 0, true, true, 10000});
}
void BM_StreamBinaryTypeR(benchmark::State& state) {
  RunStream(state, {1, 2, false, true, 10000});
}
void BM_StreamAsciiWithLineFeeds(benchmark::State& state) {
  RunStream(state, {0, 2, false, true, 10000});
}
void BM_StreamAsciiWithoutLineFeeds(benchmark::State& state) {
  RunStream(state, {0, 2, false, false, 10000});
}
// A slow stream: the reader waits 10 ms for every record and must not spend them on the CPU.
void BM_StreamAsciiAt100Hz(benchmark::State& state) {
  RunStream(state, {0, 2, false, true, 100});
}

BENCHMARK(BM_StreamBinaryChecksum)->Iterations(8000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamBinaryTypeR)->Iterations(8000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamAsciiWithLineFeeds)
    ->Iterations(3000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamAsciiWithoutLineFeeds)
    ->Iterations(3000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamAsciiAt100Hz)->Iterations(300)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A controller in memory that answers every line and streams one fixed record for ever, so
// that ReadStreaming costs only its own work: no waiting, no system calls.
class MemoryStreamPort : public brellix::SerialPort {
 public:
  explicit MemoryStreamPort(std::string record) : record_(std::move(record)) {}

  std::int32_t Open(const std::string&, const std::string&) override { return 1; }
  void Close() override {}
  void PrepareOpen(std::int32_t) override {}
  void SetBufferSizes(std::int32_t, std::int32_t) override {}
  void SetTimeout(std::int32_t) override {}
  void SetInputMode(std::int32_t) override {}
  void WriteString(const std::string& text) override {
    std::string line = text.substr(0, text.find('\r'));
    input_ += line + "\r\x06";
    if (line == "QS") {
      input_ += "\r";
      streaming_ = true;
    } else if (line == "CL") {
      input_ += "Line feeds enabled\r\n\x06\r\n>";
    } else {
      input_ += "\r\n>";
    }
  }
  std::int32_t WriteChars(const std::string& text, std::int32_t count) override {
    WriteString(text.substr(0, static_cast<std::size_t>(count)));
    return 1;
  }
  void WriteByte(std::int32_t) override {}
  std::int32_t InputCount() override { return static_cast<std::int32_t>(input_.size() - head_); }
  std::string Read(std::int32_t count) override {
    auto n = static_cast<std::size_t>(count);
    while (streaming_ && input_.size() - head_ < n) input_ += record_;
    std::string out = input_.substr(head_, n);
    head_ += out.size();
    if (head_ > 65536) {
      input_.erase(0, head_);
      head_ = 0;
    }
    return out;
  }
  std::int32_t ReadByte() override {
    std::string c = Read(1);
    return c.empty() ? -1 : static_cast<unsigned char>(c[0]);
  }
  void PurgeBuffers(std::int32_t) override {
    input_.clear();
    head_ = 0;
  }

 private:
  std::string record_;
  std::string input_;
  std::size_t head_ = 0;
  bool streaming_ = false;
};

void RunMemoryStream(benchmark::State& state, const StreamFormat& f, const std::string& record) {
  auto clock = brellix::RealClock();
  brellix::Controller controller(std::make_unique<MemoryStreamPort>(record), clock,
                                 brellix::HeadlessUserInterface());
  controller.ResetOnOpen(false);
  controller.OpenPort("memory");
  controller.DataMode(f.mode);
  controller.DataType(f.type);
  controller.checkSum(f.checksum);
  controller.StartStreaming();
  controller.ReadStreaming();
  for (auto _ : state) {
    std::string rec = controller.ReadStreaming();
    benchmark::DoNotOptimize(rec);
  }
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
  RunMemoryStream(state, {1, 0, true, true, 0}, BinaryRecord());
}
void BM_ParseAsciiWithLineFeedsFromMemory(benchmark::State& state) {
  RunMemoryStream(state, {0, 2, false, true, 0}, "0,  1234,    -2,     3,    -4,     5,    -6\r\n");
}
BENCHMARK(BM_ParseBinaryChecksumFromMemory);
BENCHMARK(BM_ParseAsciiWithLineFeedsFromMemory);

}  // namespace

BENCHMARK_MAIN();
