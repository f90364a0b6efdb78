// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace brellix::bench {

// One row of the results table: a figure of the library beside the same figure of its floor,
// both taken from benchmarks of the same run. The row is judged pass by pass: pass i of the
// library against pass i of the floor (the passes of one round run interleaved at random), and
// the table shows the median of those ratios, their range and how many passes met the target.
struct Comparison {
  // What is measured.
  enum class Quantity {
    kRealTime,  // wall time per iteration
    kCpuTime,   // CPU time of the benchmark's thread per iteration
    kCounter,   // the value of `counter`
  };
  // How a value is shown.
  enum class Shown { kPerSecond, kMicroseconds, kMilliseconds, kSeconds, kCount, kPercent };
  // How the library's value stands to the floor's.
  enum class Relation {
    kRate,        // floor / library of a time: the library's share of the floor's rate
    kCost,        // library / floor
    kDifference,  // library - floor
    kExcess,      // (library - floor) / `scale`: what the library adds, as a share of `scale`
    kNone,        // no floor: the value itself meets the target
  };

  Comparison() = default;
  // The fields in their order; the later ones may be left out.
  Comparison(int section, std::string figure, std::string library, std::string floor,
             Quantity quantity, std::string counter, Shown shown, Relation relation, bool atLeast,
             double bound, double scale = 0, std::string floorCounter = {},
             std::string boundBy = {}, std::string why = {}, std::string boundCounter = {})
      : section(section),
        figure(std::move(figure)),
        library(std::move(library)),
        floor(std::move(floor)),
        quantity(quantity),
        counter(std::move(counter)),
        shown(shown),
        relation(relation),
        atLeast(atLeast),
        bound(bound),
        scale(scale),
        floorCounter(std::move(floorCounter)),
        boundBy(std::move(boundBy)),
        why(std::move(why)),
        boundCounter(std::move(boundCounter)) {}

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
  // kExcess: the value (in the row's quantity) that the difference is a share of.
  double scale = 0;
  // The floor's counter, when it is not `counter`.
  std::string floorCounter;
  // What bounds the row when it misses its target: a loop that makes what the library makes
  // (the same calls, the same pauses), measured in the same run, and what that loop shows. The
  // report gives the library's figure against it.
  std::string boundBy;
  std::string why;
  // The bounding loop's counter, when it is not `counter`.
  std::string boundCounter;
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
