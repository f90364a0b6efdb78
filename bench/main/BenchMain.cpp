// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The benchmark program: every figure of the library beside its floor, measured in one run,
// and the table of the two written to a folder.
//
//   brellix_bench [--passes=N] [--results=FOLDER] [--smoke] [Google Benchmark options]
//
// --passes     how often each benchmark runs; the table shows the medians (default 5)
// --results    writes latest.md and latest.json there
// --smoke      one short round of each, without the long runs (the download on the real clock,
//              srec_cat on the shuffled files)
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchOptions.h"
#include "Results.h"

namespace brellix::bench {
namespace {

bool smoke = false;

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

bool Smoke() {
  return smoke;
}

}  // namespace brellix::bench

int main(int argc, char** argv) {
  using namespace brellix::bench;
  int passes = 5;
  std::string resultsFolder;
  std::vector<std::string> passed{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--passes=", 0) == 0) {
      passes = std::max(1, std::atoi(arg.c_str() + 9));
    } else if (arg.rfind("--results=", 0) == 0) {
      resultsFolder = arg.substr(10);
    } else if (arg == "--smoke") {
      smoke = true;
    } else {
      passed.push_back(arg);
    }
  }
  if (smoke) {
    passes = 1;
    passed.insert(passed.begin() + 1, {"--benchmark_min_time=0.000001",
                                       "--benchmark_filter=-Download|srec_cat/.* shuffled"});
  } else {
    passed.insert(passed.begin() + 1, {"--benchmark_repetitions=" + std::to_string(passes),
                                       "--benchmark_enable_random_interleaving=true"});
  }
  std::vector<char*> args;
  for (std::string& arg : passed) args.push_back(arg.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

  Machine machine = ThisMachine();
  machine.passes = passes;
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  double load = 0;
  if (getloadavg(&load, 1) == 1) machine.loadAfter = load;

  const std::string table = MarkdownTable(Comparisons(), reporter.Results(), machine);
  std::printf("\n%s", table.c_str());
  if (!resultsFolder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(resultsFolder, error);
    const std::filesystem::path folder(resultsFolder);
    if (!WriteFile(folder / "latest.md", table) ||
        !WriteFile(folder / "latest.json",
                   JsonResults(Comparisons(), reporter.Results(), machine))) {
      std::fprintf(stderr, "brellix_bench: cannot write the results to %s\n",
                   resultsFolder.c_str());
      return 1;
    }
  }
  return 0;
}
