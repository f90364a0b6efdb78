// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The microcode flash's echoed-character loop: every character of an "FW" line goes out alone
// and its echo is read before the next. FlashMicrocode against brellix-sim without delays over
// a pseudo-terminal, on the real clock, beside a raw loop that writes one byte, polls and reads
// one byte for the same line: seconds per character. The flash's own pauses (3 s after each
// line) are the protocol's and stay out of the figure: it is the time from a block's label to
// the pause after its line, over the characters of the line.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Comparisons.h"
#include "SimLine.h"
#include "brellix/UploadLogFolder.h"
#include "ui/SilentProgressView.h"

namespace brellix::bench {
namespace {

// "FW", the block code, the length "2000", 4096 bytes as hex digits and the checksum.
constexpr std::size_t kFwLineLength = 2 + 4 + 4 + 8192 + 2;
constexpr double kPauseAfterLine = 3.0;

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// When each block's echo loop began and ended, added up.
struct EchoTimes {
  double begun = 0;
  double seconds = 0;
  std::size_t characters = 0;
};

// Progress nobody watches; the label of a block notes when its line begins.
class TimingView : public SilentProgressView {
 public:
  explicit TimingView(EchoTimes& times) : times_(times) {}
  void SetLabel(const std::string& text) override {
    if (text.rfind("Downloading data to address", 0) == 0) times_.begun = Seconds();
  }

 private:
  EchoTimes& times_;
};

// Answers yes to the update's warning and shows progress on a view that notes the times.
class TimingUserInterface : public UserInterface {
 public:
  explicit TimingUserInterface(EchoTimes& times) : times_(times) {}
  MessageAnswer MessageBox(const std::string&, const std::string&, MessageButtons buttons,
                           MessageIcon) override {
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
  }
  std::optional<std::string> OpenFile(const std::string&, const std::string&, int) override {
    return std::nullopt;
  }
  std::unique_ptr<ProgressView> CreateProgressView() override {
    return std::make_unique<TimingView>(times_);
  }
  void Yield() override {}

 private:
  EchoTimes& times_;
};

// The real clock; the pause after a line ends that block's echo loop.
class TimingClock : public Clock {
 public:
  explicit TimingClock(EchoTimes& times) : times_(times) {}
  double Now() override { return real_->Now(); }
  void Pause(double seconds) override {
    if (seconds == kPauseAfterLine && times_.begun > 0) {
      times_.seconds += Seconds() - times_.begun;
      times_.characters += kFwLineLength;
      times_.begun = 0;
    }
    real_->Pause(seconds);
  }

 private:
  EchoTimes& times_;
  std::shared_ptr<Clock> real_ = RealClock();
};

// A folder with a microcode file of one record at 5000 hex (so the blocks at 5000 and 4000 are
// written) and room for the upload log; removed at exit.
class FlashFiles {
 public:
  FlashFiles() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "echo-loop-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    std::ofstream out(folder / "code.mot", std::ios::binary);
    // S1, 7 bytes: the address 5000 and the data 01 02 03 04; the checksum complements the sum.
    out << "S1075000010203049E\r\nS9030000FC\r\n";
  }
  ~FlashFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  FlashFiles(const FlashFiles&) = delete;
  FlashFiles& operator=(const FlashFiles&) = delete;

  std::filesystem::path folder;
};

void Library(benchmark::State& state) {
  static const FlashFiles files;
  SetUploadLogFolder(files.folder.string());
  EchoTimes times;
  LibraryOnSim line(kNoDelays, std::make_shared<TimingUserInterface>(times),
                    std::make_shared<TimingClock>(times));
  if (!line.Open(state)) return;
  Controller& c = line.controller();
  try {
    for (auto _ : state) {
      c.FlashMicrocode((files.folder / "code.mot").string());
      if (!c.LastFlashResult().Succeeded()) {
        state.SkipWithError("the flash did not succeed");
        return;
      }
      state.PauseTiming();
      c.Reset();  // the controller runs its new code
      state.ResumeTiming();
    }
  } catch (const automation::Error& e) {
    state.SkipWithError(e.what());
    return;
  }
  SetUploadLogFolder("");
  if (times.characters == 0) {
    state.SkipWithError("no block was written");
    return;
  }
  state.counters["s/char"] = times.seconds / static_cast<double>(times.characters);
}

// The line the flash writes for an empty block at 5000 hex.
std::string BlockLine() {
  return "FW05002000" + std::string(8192, 'F') + "25";
}

void Floor(benchmark::State& state) {
  RawOnSim raw;
  if (!raw.Open(state) || !raw.Commands(state, {"KVM3158926"})) return;
  RawLine* line = raw.line();
  char reply[256];
  if (RawWrite(line, "FU\r", 3) != 0 || RawReadThrough(line, reply, sizeof reply, '?', 1000) < 0 ||
      RawWrite(line, "Y\r", 2) != 0 || RawReadThrough(line, reply, sizeof reply, '>', 1000) < 0) {
    state.SkipWithError("the controller did not enter its update mode");
    return;
  }
  const std::string text = BlockLine();
  double seconds = 0;
  for (auto _ : state) {
    const double begun = Seconds();
    if (RawEchoLoop(line, text.data(), text.size(), 1000) != 0) {
      state.SkipWithError("an echo differed");
      return;
    }
    seconds += Seconds() - begun;
    if (RawWrite(line, "\r", 1) != 0 || RawReadThrough(line, reply, sizeof reply, '>', 2000) < 0) {
      state.SkipWithError("the line was not answered");
      return;
    }
  }
  state.counters["s/char"] =
      seconds / static_cast<double>(text.size() * static_cast<std::size_t>(state.iterations()));
}

BENCHMARK(Library)->Name("Flash echo loop")->Iterations(1)->UseRealTime();
BENCHMARK(Floor)->Name("Flash echo loop/raw")->UseRealTime();

using Q = Comparison::Quantity;
using S = Comparison::Shown;
using R = Comparison::Relation;
const AddComparisons added({
    {4, "Microcode flash, echoed characters: seconds per character (as a rate)", "Flash echo loop",
     "Flash echo loop/raw", Q::kCounter, "s/char", S::kMicroseconds, R::kRate, true, 0.9},
});

}  // namespace
}  // namespace brellix::bench
