#pragma once

#include <string>
#include <vector>

namespace brellix::bench {

// One row of the results table: a figure of the library beside the same figure of its floor,
// both taken from benchmarks of the same run (the medians of their passes).
struct Comparison {
  // What is measured.
  enum class Quantity {
    kRealTime,  // wall time per iteration
    kCpuTime,   // CPU time of the benchmark's thread per iteration
    kCounter,   // the value of `counter`
  };
  // How a value is shown.
  enum class Shown { kPerSecond, kMicroseconds, kMilliseconds, kCount, kPercent };
  // How the library's value stands to the floor's.
  enum class Relation {
    kRate,        // floor / library of a time: the library's share of the floor's rate
    kCost,        // library / floor
    kDifference,  // library - floor
    kNone,        // no floor: the value itself meets the target
  };

  int section = 0;      // rows are shown by section, in the order they were added
  std::string figure;   // "QuickData, binary: records per second"
  std::string library;  // benchmark names
  std::string floor;
  Quantity quantity = Quantity::kRealTime;
  std::string counter;
  Shown shown = Shown::kPerSecond;
  Relation relation = Relation::kRate;
  // The target: the relation (or the value itself) at least, or at most, `bound`.
  bool atLeast = true;
  double bound = 0;
};

// Rows are added by the benchmark files beside the benchmarks they compare, when the program
// starts.
std::vector<Comparison>& Comparisons();

struct AddComparisons {
  explicit AddComparisons(std::vector<Comparison> rows) {
    for (auto& row : rows) Comparisons().push_back(std::move(row));
  }
};

}  // namespace brellix::bench
