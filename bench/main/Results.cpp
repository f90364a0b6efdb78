// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Results.h"

#include <stdlib.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>

namespace brellix::bench {

// Turns benchmark runs into the comparison tables. CollectingReporter stores the passes of each
// benchmark under its name; Evaluate then pairs the library's passes with those of a floor,
// relates each pair, and judges the median and the number of passes that meet the bound.
// MarkdownTable and JsonResults both render rows through Evaluate, so they agree on the verdict,
// and they need the results of a finished run. The list of rows returned here is shared by the
// whole program.
std::vector<Comparison>& Comparisons() {
  // Built on the first call, so static initializers in other files can add rows whatever order
  // they run in.
  static std::vector<Comparison> rows;
  return rows;
}

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Creates the entry even for a run that failed, which lets Why tell a skipped benchmark from
    // one that did not run.
    Measured& m = results_[run.run_name.function_name];
    if (run.error_occurred) {
      // One line, whatever the message holds, so that the table stays a table.
      m.skipped.clear();
      for (char c : run.error_message) {
        m.skipped += static_cast<unsigned char>(c) < 0x20 || c == '|' ? ' ' : c;
      }
      continue;
    }
    // The passes themselves: the table takes its own medians of them.
    if (run.run_type != Run::RT_Iteration) continue;
    // The multiplier is units per second, so its inverse converts back: 250 in microseconds times
    // 1/1000000 is 0.00025 s. The tables work in seconds whatever unit a benchmark reports in.
    const double toSeconds = 1.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    Pass pass;
    pass.realSeconds = run.GetAdjustedRealTime() * toSeconds;
    pass.cpuSeconds = run.GetAdjustedCPUTime() * toSeconds;
    for (const auto& [name, counter] : run.counters) pass.counters[name] = counter.value;
    m.passes.push_back(std::move(pass));
  }
  // The base class still prints the runs to the console.
  ConsoleReporter::ReportRuns(runs);
}

Machine ThisMachine() {
  Machine machine;
  // sysconf gives -1 when it cannot tell, which would turn into a huge unsigned count; the floor
  // of 1 prevents that.
  machine.cores = static_cast<unsigned>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0) {
      // Skips the colon and the blank behind it. Where no such line exists the name stays empty,
      // and the table says that the CPU is unknown.
      machine.cpu = line.substr(line.find(':') + 2);
      break;
    }
  }
  utsname names{};
  if (uname(&names) == 0) machine.kernel = std::string(names.sysname) + " " + names.release;
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  machine.date = date;
  double load = 0;
  // loadAfter starts out equal to loadBefore, so it holds a usable figure even if the load cannot
  // be read again after the run.
  if (getloadavg(&load, 1) == 1) machine.loadBefore = machine.loadAfter = load;
  return machine;
}

int PassesNeeded(int passes) {
  // Four of five: 80 %, rounded up, so that one pass of five may miss and one of three may not.
  return std::max(1, static_cast<int>(std::ceil(0.8 * passes - 1e-9)));
}

namespace {

using Quantity = Comparison::Quantity;
using Relation = Comparison::Relation;
using Shown = Comparison::Shown;

const Measured* Find(const std::string& name, const std::map<std::string, Measured>& results) {
  auto found = results.find(name);
  // One recorded error rules out the whole benchmark, even if other passes of it succeeded.
  if (found == results.end() || !found->second.skipped.empty() || found->second.passes.empty()) {
    return nullptr;
  }
  return &found->second;
}

std::optional<double> ValueOf(Quantity quantity, const std::string& counter, const Pass& pass) {
  switch (quantity) {
    case Quantity::kRealTime:
      return pass.realSeconds;
    case Quantity::kCpuTime:
      return pass.cpuSeconds;
    case Quantity::kCounter: {
      auto found = pass.counters.find(counter);
      if (found == pass.counters.end()) return std::nullopt;
      return found->second;
    }
  }
  return std::nullopt;
}

// Takes a copy, because sorting the caller's vector would break the pairing of passes. The values
// must not be empty; Evaluate returns before it gets here with none. An even count gives the mean
// of the middle two: 1, 2, 4, 9 give 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The values of every pass of a benchmark in a row's quantity; empty when it did not run.
std::vector<double> Values(const Comparison& row, const std::string& name,
                           const std::string& counter,
                           const std::map<std::string, Measured>& results) {
  std::vector<double> values;
  const Measured* m = Find(name, results);
  if (m == nullptr) return values;
  for (const Pass& pass : m->passes) {
    auto value = ValueOf(row.quantity, counter, pass);
    // One pass without the counter empties the whole result: leaving out just that pass would
    // shift the later ones against their partners.
    if (!value) return {};
    values.push_back(*value);
  }
  return values;
}

// For a rate and a cost both values are seconds per operation, so the rate is turned over: a
// library at 2 µs beside a floor at 1.8 µs reaches 0.9 of its rate. The excess is a share of
// row.scale: 10 µs beyond the floor on a scale of 5 ms is 0.002. A divisor that is not positive
// gives 0 instead of an infinity.
double Relate(const Comparison& row, Relation relation, double library, double floor) {
  switch (relation) {
    case Relation::kRate:
      return library > 0 ? floor / library : 0;
    case Relation::kCost:
      return floor > 0 ? library / floor : 0;
    case Relation::kDifference:
      return library - floor;
    case Relation::kExcess:
      return row.scale > 0 ? (library - floor) / row.scale : 0;
    case Relation::kNone:
      return library;
  }
  return 0;
}

bool Meets(const Comparison& row, double relation) {
  return row.atLeast ? relation >= row.bound : relation <= row.bound;
}

// The median, low and high are set together, and only when there were passes to relate. A reader
// must test median before it uses them; library alone may be set when the floor has no values.
struct Outcome {
  std::optional<double> library, floor;  // medians of the passes
  std::vector<double> relations;         // pass by pass
  std::optional<double> median, low, high;
  int passesMet = 0;
  bool met = false;
};

// The library's passes against those of `floorName`, pass i against pass i.
Outcome Evaluate(const Comparison& row, Relation relation, const std::string& floorName,
                 const std::string& floorCounter, const std::map<std::string, Measured>& results) {
  Outcome out;
  const std::vector<double> library = Values(row, row.library, row.counter, results);
  if (library.empty()) return out;
  out.library = Median(library);
  std::vector<double> floor;
  if (relation != Relation::kNone) {
    // An empty floorCounter means that both sides report under the same counter name.
    floor = Values(row, floorName, floorCounter.empty() ? row.counter : floorCounter, results);
    if (floor.empty()) return out;
    out.floor = Median(floor);
  }
  // Passes without a partner are left out of the relations, though the two medians above still
  // include them.
  const std::size_t passes =
      relation == Relation::kNone ? library.size() : std::min(library.size(), floor.size());
  for (std::size_t i = 0; i < passes; ++i) {
    out.relations.push_back(
        Relate(row, relation, library[i], relation == Relation::kNone ? 0 : floor[i]));
  }
  out.median = Median(out.relations);
  out.low = *std::min_element(out.relations.begin(), out.relations.end());
  out.high = *std::max_element(out.relations.begin(), out.relations.end());
  for (double r : out.relations) out.passesMet += Meets(row, r) ? 1 : 0;
  // Both conditions must hold. With a bound of at least 0.9, relations of 0.95, 0.93, 0.91, 0.92
  // and 0.85 have the median 0.92 and four passes that meet it, which is enough.
  out.met = Meets(row, *out.median) &&
            out.passesMet >= PassesNeeded(static_cast<int>(out.relations.size()));
  return out;
}

Outcome Evaluate(const Comparison& row, const std::map<std::string, Measured>& results) {
  return Evaluate(row, row.relation, row.floor, row.floorCounter, results);
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Three significant digits, with k and M for large numbers.
std::string Significant(double value) {
  const char* suffix = "";
  if (value >= 1e6) {
    value /= 1e6;
    suffix = " M";
  } else if (value >= 1e4) {
    value /= 1e3;
    suffix = " k";
  }
  // Chosen after the scaling: 12345 becomes 12.345 and prints as "12.3 k". Values from 1000 up to
  // 10000 have no suffix and keep all four digits.
  const char* format = value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f";
  return Format(format, value) + suffix;
}

std::string ShownValue(Shown shown, double value) {
  switch (shown) {
    case Shown::kPerSecond:
      // The value is seconds per operation, so it is inverted: 0.00002 s shows as "50.0 k/s".
      return value > 0 ? Significant(1.0 / value) + "/s" : "-";
    case Shown::kMicroseconds:
      return Significant(value * 1e6) + " µs";
    case Shown::kMilliseconds:
      return Significant(value * 1e3) + " ms";
    case Shown::kSeconds:
      return Format("%.3f s", value);
    case Shown::kCount:
      return Significant(value);
    case Shown::kPercent:
      return Format("%.2f %%", value * 100);
  }
  return "-";
}

std::string RelationText(const Comparison& row, Relation relation, double value) {
  switch (relation) {
    case Relation::kRate:
    case Relation::kCost:
      // Ratios below 0.1 get a third decimal, so that 0.012 does not shrink to 0.01.
      return Format(value >= 100 ? "%.0f" : value < 0.1 ? "%.3f" : "%.2f", value);
    case Relation::kDifference:
      return Format("%+.2f", value);
    case Relation::kExcess:
      return Format("%.2f %%", value * 100);
    case Relation::kNone:
      return ShownValue(row.shown, value);
  }
  return "-";
}

// "0.93 [0.88–0.95]": the median of the passes and their range.
std::string SpreadText(const Comparison& row, Relation relation, const Outcome& out) {
  std::string text = RelationText(row, relation, *out.median);
  // A single pass has no range to show.
  if (out.relations.size() > 1) {
    text += " [" + RelationText(row, relation, *out.low) + "–" +
            RelationText(row, relation, *out.high) + "]";
  }
  return text;
}

// The bound is written in the form RelationText gives the measured value, so the two columns
// compare directly: an excess bound of 0.01 reads "≤ 1 %".
std::string TargetText(const Comparison& row) {
  std::string bound;
  switch (row.relation) {
    case Relation::kRate:
    case Relation::kCost:
      bound = Format("%g", row.bound);
      break;
    case Relation::kDifference:
      bound = Format("%+g", row.bound);
      break;
    case Relation::kExcess:
      bound = Format("%g %%", row.bound * 100);
      break;
    case Relation::kNone:
      bound = ShownValue(row.shown, row.bound);
      break;
  }
  return (row.atLeast ? "≥ " : "≤ ") + bound;
}

// Meant for a row without a median. The library is looked at before the floor, so its reason wins
// when both are missing. The last answer is left for benchmarks that ran without an error but gave
// no usable values, such as a missing counter.
std::string Why(const Comparison& row, const std::map<std::string, Measured>& results) {
  for (const std::string& name : {row.library, row.floor}) {
    auto found = results.find(name);
    if (name.empty()) continue;
    if (found == results.end()) return "not run";
    if (!found->second.skipped.empty()) return "skipped: " + found->second.skipped;
  }
  return "not measured";
}

std::vector<Comparison> Ordered(std::vector<Comparison> rows) {
  // The sort must be stable: rows of one section keep the order in which they were added.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Comparison& a, const Comparison& b) { return a.section < b.section; });
  return rows;
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// What the values of a row are.
std::string QuantityText(const Comparison& row) {
  switch (row.quantity) {
    case Quantity::kRealTime:
      return "wall seconds per iteration";
    case Quantity::kCpuTime:
      return "CPU seconds per iteration";
    case Quantity::kCounter:
      return row.counter;
  }
  return "";
}

std::string JsonNumber(const std::optional<double>& value) {
  // JSON has no notation for infinities or NaN, so they become null just like a missing value.
  if (!value || !std::isfinite(*value)) return "null";
  return Format("%.6g", *value);
}

// The relation used against the loop that bounds a row: a share of its rate, or a cost.
Relation BoundRelation(const Comparison& row) {
  // Differences, excesses and plain values are all compared with the bounding loop as a cost,
  // library divided by loop.
  return row.relation == Relation::kRate ? Relation::kRate : Relation::kCost;
}

}  // namespace

std::string MarkdownTable(const std::vector<Comparison>& rows,
                          const std::map<std::string, Measured>& results, const Machine& machine) {
  std::string text =
      "| Figure | Library | Floor | Library vs floor: median [range] | Target | Passes met | Met "
      "|\n"
      "|---|---:|---:|---:|---|---:|---|\n";
  // Gathered while the rows are written and added below the table, since text between two rows
  // would break it.
  std::string bounds;
  for (const Comparison& row : Ordered(rows)) {
    const Outcome out = Evaluate(row, results);
    text += "| " + row.figure + " | ";
    // A row without a median shows the reason in place of its values and never reaches the list of
    // missed rows.
    if (!out.median) {
      text += Why(row, results) + " | | | " + TargetText(row) + " | | |\n";
      continue;
    }
    text += ShownValue(row.shown, *out.library) + " | ";
    text += (out.floor ? ShownValue(row.shown, *out.floor) : std::string("-")) + " | ";
    text += SpreadText(row, row.relation, out) + " | " + TargetText(row) + " | " +
            std::to_string(out.passesMet) + " of " + std::to_string(out.relations.size()) + " | " +
            (out.met ? "yes" : "no") + " |\n";
    if (out.met) continue;
    bounds += "- " + row.figure + ": ";
    if (row.why.empty()) {
      bounds += "missed; no loop of this run shows what bounds it.\n";
      continue;
    }
    bounds += row.why;
    if (!row.boundBy.empty()) {
      // Only the median and the range of this outcome are used; its verdict would test row.bound
      // against a relation the bound may not be meant for.
      const Outcome against = Evaluate(row, BoundRelation(row), row.boundBy, row.boundCounter, results);
      if (against.median) {
        bounds +=
            " (the library against that loop: " + SpreadText(row, BoundRelation(row), against) +
            ")";
      } else {
        // A row with nothing but its library name set makes Why report on the bounding loop alone.
        Comparison alone;
        alone.library = row.boundBy;
        bounds += " (that loop: " + Why(alone, results) + ")";
      }
    }
    bounds += ".\n";
  }
  text += "\nMedians of " + std::to_string(machine.passes) +
          " passes (a row is met when its "
          "median is and at least " +
          std::to_string(PassesNeeded(machine.passes)) + " of " + std::to_string(machine.passes) +
          " passes are), " + machine.date + ", on " + std::to_string(machine.cores) + " cores of " +
          (machine.cpu.empty() ? std::string("an unknown CPU") : machine.cpu) + ", " +
          machine.kernel + Format(" (load average %.2f", machine.loadBefore) +
          Format(" before the run, %.2f after it).\n", machine.loadAfter);
  if (!bounds.empty())
    text += "\nWhat bounds the rows that miss, measured in the same run:\n\n" + bounds;
  return text;
}

std::string JsonResults(const std::vector<Comparison>& rows,
                        const std::map<std::string, Measured>& results, const Machine& machine) {
  std::string text = "{\n  \"machine\": {";
  text += "\"cores\": " + std::to_string(machine.cores) + ", \"cpu\": " + JsonText(machine.cpu) +
          ", \"kernel\": " + JsonText(machine.kernel) + ", \"date\": " + JsonText(machine.date) +
          ", \"load_before\": " + JsonNumber(machine.loadBefore) +
          ", \"load_after\": " + JsonNumber(machine.loadAfter) +
          ", \"passes\": " + std::to_string(machine.passes) + "},\n  \"rows\": [";
  bool first = true;
  for (const Comparison& row : Ordered(rows)) {
    const Outcome out = Evaluate(row, results);
    text += first ? "\n" : ",\n";
    first = false;
    std::string relations = "[";
    // The relations stay in pass order, and a row that was not measured gets an empty list.
    for (std::size_t i = 0; i < out.relations.size(); ++i) {
      relations += (i ? ", " : "") + JsonNumber(out.relations[i]);
    }
    relations += "]";
    // Numbers are written unscaled, times in seconds and an excess as a fraction, while the target
    // is the same text as in the table. A row without results stays in the list with null values
    // and met false.
    text += "    {\"figure\": " + JsonText(row.figure) + ", \"library\": " + JsonText(row.library) +
            ", \"floor\": " + JsonText(row.floor) +
            ", \"quantity\": " + JsonText(QuantityText(row)) +
            ", \"library_value\": " + JsonNumber(out.library) +
            ", \"floor_value\": " + JsonNumber(out.floor) +
            ", \"relation\": " + JsonNumber(out.median) + ", \"per_pass\": " + relations +
            ", \"passes_met\": " + std::to_string(out.passesMet) +
            ", \"target\": " + JsonText(TargetText(row)) +
            ", \"met\": " + (out.met ? "true" : "false") + "}";
  }
  text += "\n  ]\n}\n";
  return text;
}

}  // namespace brellix::bench
