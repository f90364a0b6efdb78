// Load of a typical calibration file, and of files with 100 KB and 1 MB of words between two
// sections: the time grows with the file's size, not with its square.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "calvex/CalvexWriter.h"

namespace {

// A folder with the three files, removed at exit.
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
    const std::size_t countGain = text.find("ADC/DAC");
    WithFiller(Filler100K(), text, countGain, 100'000);
    WithFiller(Filler1M(), text, countGain, 1'000'000);
  }
  BenchFiles(const BenchFiles&) = delete;
  BenchFiles& operator=(const BenchFiles&) = delete;
  ~BenchFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::string Typical() const { return (folder / "typical.dat").string(); }
  std::string Filler100K() const { return (folder / "filler-100k.dat").string(); }
  std::string Filler1M() const { return (folder / "filler-1m.dat").string(); }

 private:
  static void WithFiller(const std::string& file, const std::string& text, std::size_t at,
                         std::size_t bytes) {
    std::string filler;
    while (filler.size() < bytes) filler += "some filler words of a note, 12.5 and more\r\n";
    std::ofstream out(file, std::ios::binary);
    out << text.substr(0, at) << filler << text.substr(at);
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

void BM_LoadTypical(benchmark::State& state) {
  LoadFile(state, Files().Typical());
}
void BM_LoadFiller100K(benchmark::State& state) {
  LoadFile(state, Files().Filler100K());
}
void BM_LoadFiller1M(benchmark::State& state) {
  LoadFile(state, Files().Filler1M());
}

BENCHMARK(BM_LoadTypical);
BENCHMARK(BM_LoadFiller100K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFiller1M)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
