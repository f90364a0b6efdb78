// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Load of a typical calibration file, and of files of 100 KB, 1 MB and 10 MB: the typical
// file with its sections over and over, each time after a note of words. Beside each, the
// floor: the same file read in blocks and split into words.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Comparisons.h"
#include "RawLine.h"
#include "calvex/CalvexWriter.h"

namespace {

// A folder with the files, removed at exit.
class BenchFiles {
 public:
  BenchFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "calvex-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;

    calvex::CalvexWriter w;
    w.PartType("FT-Delta");
    w.Time(37329.378935);
    w.SerialNumber("FT1234");
    w.ForceUnits("N");
    w.TorqueUnits("N-m");
    w.DistanceUnits("m");
    w.CountsPerForce(160.0);
    w.CountsPerTorque(2000.0);
    w.MaxForce(660.0);
    w.MaxTorque(60.0);
    w.ToolNumber(3);
    w.Description("Standard tool");
    for (std::int16_t r = 0; r < 6; ++r) {
      for (std::int16_t c = 0; c < 8; ++c) w.CalibrationMatrix(r, c, (r + 1) * 0.123456 - c);
    }
    for (std::int16_t i = 0; i < 8; ++i) w.UnbiasedVector(i, static_cast<std::int16_t>(i * 97));
    for (std::int16_t i = 0; i < 6; ++i) w.AxisRange(i, i < 3 ? 660.0 : 60.0);
    w.WriteADCCountGain(true);
    w.WriteTempCompInfo(true);
    w.Save(Typical());

    std::ifstream in(Typical(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t sections = text.find("Calibration and verification");
    for (std::size_t size : kSizes) Write(Sized(size), text, sections, size);
  }
  BenchFiles(const BenchFiles&) = delete;
  BenchFiles& operator=(const BenchFiles&) = delete;
  ~BenchFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  static constexpr std::size_t kSizes[] = {100'000, 1'000'000, 10'000'000};
  std::string Typical() const { return (folder / "typical.dat").string(); }
  std::string Sized(std::size_t bytes) const {
    return (folder / ("file-" + std::to_string(bytes) + ".dat")).string();
  }

 private:
  // The header, then the sections again and again, each time after a note, until the file
  // holds `bytes`; the last sections are the typical file's own, so the values are the same.
  static void Write(const std::string& file, const std::string& text, std::size_t sections,
                    std::size_t bytes) {
    const std::string note =
        "Note: some words of a note, 12.5 and more, as a calibration lab may add them.\r\n";
    std::ofstream out(file, std::ios::binary);
    out << text.substr(0, sections);
    std::size_t written = sections;
    while (written < bytes) {
      for (int i = 0; i < 20; ++i) out << note;
      out << text.substr(sections);
      written += 20 * note.size() + text.size() - sections;
    }
  }

  std::filesystem::path folder;
};

const BenchFiles& Files() {
  static const BenchFiles files;
  return files;
}

void LoadFile(benchmark::State& state, const std::string& file) {
  calvex::CalvexWriter w;
  for (auto _ : state) {
    w.Load(file);
    benchmark::DoNotOptimize(w.CountGain());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

void SplitWords(benchmark::State& state, const std::string& file) {
  std::uint64_t characters = 0;
  for (auto _ : state) {
    if (RawSplitWords(file.c_str(), &characters) < 0) {
      state.SkipWithError("the file does not read");
      return;
    }
  }
  benchmark::DoNotOptimize(characters);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

void BM_LoadTypical(benchmark::State& state) {
  LoadFile(state, Files().Typical());
}
void BM_WordsTypical(benchmark::State& state) {
  SplitWords(state, Files().Typical());
}
void BM_Load(benchmark::State& state) {
  LoadFile(state, Files().Sized(static_cast<std::size_t>(state.range(0))));
}
void BM_Words(benchmark::State& state) {
  SplitWords(state, Files().Sized(static_cast<std::size_t>(state.range(0))));
}

BENCHMARK(BM_LoadTypical)->Name("Load/typical")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WordsTypical)->Name("Load/typical/words")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->Name("Load/100 KB")->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Words)->Name("Load/100 KB/words")->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->Name("Load/1 MB")->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Words)->Name("Load/1 MB/words")->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Name("Load/10 MB")->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Words)->Name("Load/10 MB/words")->Arg(10'000'000)->Unit(benchmark::kMillisecond);

std::vector<brellix::bench::Comparison> Rows() {
  using brellix::bench::Comparison;
  std::vector<Comparison> rows;
  for (const char* size : {"typical", "100 KB", "1 MB", "10 MB"}) {
    const std::string name = std::string("Load/") + size;
    const bool typical = std::string(size) == "typical";
    // The target is set for the large files; a typical one is a few kilobytes, where opening
    // the file weighs as much as reading it.
    rows.push_back({7,
                    std::string("CalvexWriter::Load, ") + (typical ? "a typical file" : size) +
                        ": time beside reading and splitting it into words",
                    name, name + "/words", Comparison::Quantity::kRealTime, "",
                    typical ? Comparison::Shown::kMicroseconds : Comparison::Shown::kMilliseconds,
                    Comparison::Relation::kCost, false, 3});
  }
  return rows;
}
const brellix::bench::AddComparisons added(Rows());

}  // namespace
