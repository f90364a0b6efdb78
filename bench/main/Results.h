// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "Comparisons.h"

namespace brellix::bench {

// One pass of one benchmark.
struct Pass {
  double realSeconds = 0;  // per iteration
  double cpuSeconds = 0;   // per iteration
  std::map<std::string, double> counters;
};

// What one benchmark measured: each of its passes, in the order they ran.
struct Measured {
  std::vector<Pass> passes;
  std::string skipped;  // why the benchmark did not run, when it did not
};

// The console reporter, keeping every pass by benchmark name for the table.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  const std::map<std::string, Measured>& Results() const { return results_; }

 private:
  std::map<std::string, Measured> results_;
};

// Where the figures were taken.
struct Machine {
  unsigned cores = 0;
  std::string cpu;
  std::string kernel;
  std::string date;                      // UTC
  double loadBefore = 0, loadAfter = 0;  // one-minute load averages
  int passes = 0;
};

Machine ThisMachine();

// How many of `passes` passes must meet a target for its row to be met (besides the median):
// four of five, and the same share of any other count.
int PassesNeeded(int passes);

std::string MarkdownTable(const std::vector<Comparison>& rows,
                          const std::map<std::string, Measured>& results, const Machine& machine);
std::string JsonResults(const std::vector<Comparison>& rows,
                        const std::map<std::string, Measured>& results, const Machine& machine);

}  // namespace brellix::bench
