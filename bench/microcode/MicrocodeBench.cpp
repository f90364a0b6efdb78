// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The microcode update's check of an S-record file as a user runs it, `brellix flash --check
// FILE` (read the file, test every record, sort the records, build every block and its "FW"
// line, list them), beside srec_cat, an S-record tool of its own, reading the same file and
// writing the same memory filled with FF. Both are started as programs, so both figures include
// starting one. The files: 1 MB of 6-byte records, and the whole memory from 4000 hex in
// 16-byte records, each in address order as a linker writes them and shuffled.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Comparisons.h"
#include "Program.h"

namespace {

constexpr std::uint32_t kMemoryStart = 0x4000;
constexpr std::uint32_t kMemoryEnd = 0x40000;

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

struct FileKind {
  const char* name;       // in the benchmarks' names
  const char* described;  // in the table
  std::uint32_t recordBytes;
  std::size_t maxFileBytes;
};

const FileKind kKinds[] = {
    {"6-byte", "1 MB of 6-byte records", 6, 1'000'000},
    {"16-byte", "the whole memory in 16-byte records (706 KB)", 16, 100'000'000},
};

// A folder with the files, removed at exit. Records cover the controller's memory from 4000 hex
// up until the file holds its size or the memory ends, in address order (sorted) and shuffled.
// Records that overlap would measure srec_cat's warning for every byte it is given twice.
class BenchFiles {
 public:
  BenchFiles() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "microcode-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    for (const FileKind& kind : kKinds) {
      std::vector<std::string> lines;
      std::size_t size = 0;
      for (std::uint32_t address = kMemoryStart;
           size < kind.maxFileBytes && address + kind.recordBytes <= kMemoryEnd;
           address += kind.recordBytes) {
        std::vector<std::uint8_t> data(kind.recordBytes);
        for (std::uint32_t i = 0; i < kind.recordBytes; ++i) {
          data[i] = static_cast<std::uint8_t>(((address + i) * 2654435761u) >> 24);
        }
        lines.push_back(RecordLine(address, data));
        size += lines.back().size();
      }
      Write(File(kind, false), lines);
      std::shuffle(lines.begin(), lines.end(), std::mt19937(7));
      Write(File(kind, true), lines);
    }
  }
  BenchFiles(const BenchFiles&) = delete;
  BenchFiles& operator=(const BenchFiles&) = delete;
  ~BenchFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string File(const FileKind& kind, bool shuffled) const {
    return (folder / (std::string(kind.name) + (shuffled ? "-shuffled.mot" : "-sorted.mot")))
        .string();
  }
  std::string Image() const { return (folder / "code.bin").string(); }

 private:
  static void Write(const std::string& file, const std::vector<std::string>& lines) {
    std::ofstream out(file, std::ios::binary);
    for (const auto& line : lines) out << line;
  }

  std::filesystem::path folder;
};

const BenchFiles& Files() {
  static const BenchFiles files;
  return files;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

void RunEach(benchmark::State& state, const std::vector<std::string>& argv,
             const std::string& file) {
  for (auto _ : state) {
    const brellix::bench::ProgramRun run = brellix::bench::RunProgram(argv);
    if (!run.exited || run.status != 0) {
      state.SkipWithError((argv[0] + " failed on " + file).c_str());
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

void BrellixCheck(benchmark::State& state, const FileKind& kind, bool shuffled) {
  const std::string file = Files().File(kind, shuffled);
  RunEach(state, {BRELLIX_CLI_PATH, "flash", "--check", file}, file);
}

void SrecCat(benchmark::State& state, const FileKind& kind, bool shuffled) {
  if (std::system("command -v srec_cat >/dev/null 2>&1") != 0) {
    state.SkipWithError("srec_cat is not installed (Debian package srecord)");
    return;
  }
  const std::string file = Files().File(kind, shuffled);
  RunEach(state,
          {"/usr/bin/srec_cat", file, "-Motorola", "-crop", Hex(kMemoryStart), Hex(kMemoryEnd),
           "-fill", "0xFF", Hex(kMemoryStart), Hex(kMemoryEnd), "-offset", "-" + Hex(kMemoryStart),
           "-o", Files().Image(), "-Binary"},
          file);
}

const int registered = [] {
  for (const FileKind& kind : kKinds) {
    for (bool shuffled : {false, true}) {
      const std::string order = shuffled ? "shuffled" : "sorted";
      const std::string suffix = std::string(kind.name) + " " + order;
      benchmark::RegisterBenchmark(
          ("flash --check/" + suffix).c_str(),
          [&kind, shuffled](benchmark::State& s) { BrellixCheck(s, kind, shuffled); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark(
          ("srec_cat/" + suffix).c_str(),
          [&kind, shuffled](benchmark::State& s) { SrecCat(s, kind, shuffled); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  return 0;
}();

std::vector<brellix::bench::Comparison> Rows() {
  using brellix::bench::Comparison;
  std::vector<Comparison> rows;
  for (const FileKind& kind : kKinds) {
    for (bool shuffled : {false, true}) {
      const std::string suffix = std::string(kind.name) + (shuffled ? " shuffled" : " sorted");
      rows.push_back({6,
                      std::string("`brellix flash --check`, ") + kind.described +
                          (shuffled ? ", shuffled" : ", in address order") +
                          ": time beside srec_cat, both started as programs",
                      "flash --check/" + suffix, "srec_cat/" + suffix,
                      Comparison::Quantity::kRealTime, "", Comparison::Shown::kMilliseconds,
                      Comparison::Relation::kCost, false, 1});
    }
  }
  return rows;
}
const brellix::bench::AddComparisons added(Rows());

}  // namespace
