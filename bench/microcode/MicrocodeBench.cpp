// The microcode update's work before it sends anything, on a 1 MB S-record file: read it, test
// every record, sort the records and build every block with its "FW" line. Beside it srec_cat,
// an S-record tool of its own, reads the same file and writes the same memory filled with FF;
// its figure includes starting the program. The table shows our time over srec_cat's.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Comparisons.h"
#include "brellix/MicrocodeCheck.h"

namespace {

std::string RecordLine(std::uint32_t address, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> bytes{
      static_cast<std::uint8_t>(3 + data.size() + 1), static_cast<std::uint8_t>(address >> 16),
      static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (auto b : bytes) sum += b;
  bytes.push_back(static_cast<std::uint8_t>(~sum & 0xFF));
  std::string line = "S2";
  char pair[3];
  for (auto b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    line += pair;
  }
  return line + "\r\n";
}

// A folder with the two files, removed at exit. Records of six bytes cover the controller's
// memory from 4000 hex up until the file holds 1 MB, in address order as a linker writes them
// (sorted.mot) and shuffled (shuffled.mot). Records that overlap would measure srec_cat's
// warning for every byte it is given twice.
class BenchFile {
 public:
  BenchFile() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "microcode-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    std::vector<std::string> lines;
    std::size_t size = 0;
    for (std::uint32_t address = 0x4000; size < 1'000'000 && address + 6 <= 0x40000; address += 6) {
      std::vector<std::uint8_t> data(6);
      for (std::uint32_t i = 0; i < 6; ++i) {
        data[i] = static_cast<std::uint8_t>(((address + i) * 2654435761u) >> 24);
      }
      lines.push_back(RecordLine(address, data));
      size += lines.back().size();
    }
    Write(File(false), lines);
    std::shuffle(lines.begin(), lines.end(), std::mt19937(7));
    Write(File(true), lines);
  }
  BenchFile(const BenchFile&) = delete;
  BenchFile& operator=(const BenchFile&) = delete;
  ~BenchFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string File(bool shuffled) const {
    return (folder / (shuffled ? "shuffled.mot" : "sorted.mot")).string();
  }
  std::string Image() const { return (folder / "code.bin").string(); }

 private:
  static void Write(const std::string& file, const std::vector<std::string>& lines) {
    std::ofstream out(file, std::ios::binary);
    for (const auto& line : lines) out << line;
  }

 public:
  std::filesystem::path folder;
};

const BenchFile& File() {
  static const BenchFile file;
  return file;
}

void BM_ReadCheckSortBuild(benchmark::State& state) {
  const bool shuffled = state.range(0) != 0;
  const std::string file = File().File(shuffled);
  std::size_t blocks = 0;
  for (auto _ : state) {
    brellix::MicrocodeCheck check = brellix::CheckMicrocode(file);
    blocks = check.blocks.size();
    benchmark::DoNotOptimize(check);
  }
  state.counters["blocks"] = static_cast<double>(blocks);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_ReadCheckSortBuild)
    ->Name("S-records/sorted")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ReadCheckSortBuild)
    ->Name("S-records/shuffled")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SrecCat(benchmark::State& state) {
  if (std::system("command -v srec_cat >/dev/null 2>&1") != 0) {
    state.SkipWithError("srec_cat is not installed (Debian package srecord)");
    return;
  }
  const bool shuffled = state.range(0) != 0;
  const std::string command = "srec_cat '" + File().File(shuffled) +
                              "' -Motorola -crop 0x4000 0x40000 -fill 0xFF 0x4000 0x40000 "
                              "-offset -0x4000 -o '" +
                              File().Image() + "' -Binary 2>/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("srec_cat failed");
      return;
    }
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations()) *
      static_cast<std::int64_t>(std::filesystem::file_size(File().File(shuffled))));
}
BENCHMARK(BM_SrecCat)
    ->Name("srec_cat/sorted")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SrecCat)
    ->Name("srec_cat/shuffled")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

using brellix::bench::Comparison;
using Q = Comparison::Quantity;
using S = Comparison::Shown;
using R = Comparison::Relation;
const brellix::bench::AddComparisons added({
    {6, "S-record blocks of a 1 MB file, in address order: time beside srec_cat",
     "S-records/sorted", "srec_cat/sorted", Q::kRealTime, "", S::kMilliseconds, R::kCost, false, 1},
    {6, "S-record blocks of a 1 MB file, shuffled: time beside srec_cat", "S-records/shuffled",
     "srec_cat/shuffled", Q::kRealTime, "", S::kMilliseconds, R::kCost, false, 1},
});

}  // namespace
