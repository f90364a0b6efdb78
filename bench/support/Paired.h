// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brellix::bench {

// One of the loops a paired benchmark runs side by side: its name in the counters, one
// operation (false when it failed) and its count of system calls so far.
struct PairedLoop {
  std::string name;
  std::function<bool()> operation;
  std::function<std::uint64_t()> systemCalls;
};

// Runs every loop in blocks of `block` operations, taken in turn (the first loop of each round
// changes, so none always follows another), each iteration one round. Sets, for each loop, the
// counters "NAME s/op" (wall time), "NAME cpu/op" (CPU time of this thread) and "NAME calls/op".
inline void RunPaired(benchmark::State& state, const std::vector<PairedLoop>& loops,
                      int block = 40) {
  struct Spent {
    double wall = 0, cpu = 0;
    std::uint64_t operations = 0, calls = 0;
  };
  auto threadCpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  std::vector<Spent> spent(loops.size());
  std::size_t round = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < loops.size(); ++k) {
      const std::size_t i = (round + k) % loops.size();
      const std::uint64_t callsBefore = loops[i].systemCalls();
      const auto wallBefore = std::chrono::steady_clock::now();
      const double cpuBefore = threadCpu();
      for (int n = 0; n < block; ++n) {
        if (!loops[i].operation()) {
          state.SkipWithError((loops[i].name + ": the reply did not come as expected").c_str());
          return;
        }
      }
      spent[i].cpu += threadCpu() - cpuBefore;
      spent[i].wall +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
      spent[i].calls += loops[i].systemCalls() - callsBefore;
      spent[i].operations += static_cast<std::uint64_t>(block);
    }
    ++round;
  }
  for (std::size_t i = 0; i < loops.size(); ++i) {
    const double n = static_cast<double>(spent[i].operations);
    if (n == 0) continue;
    state.counters[loops[i].name + " s/op"] = spent[i].wall / n;
    state.counters[loops[i].name + " cpu/op"] = spent[i].cpu / n;
    state.counters[loops[i].name + " calls/op"] = static_cast<double>(spent[i].calls) / n;
  }
}

}  // namespace brellix::bench
