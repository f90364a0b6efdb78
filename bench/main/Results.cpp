/*
 * Turns the runs that Google Benchmark reports into a Markdown table and a JSON document that set
 * each library figure beside its floor. CollectingReporter boils the runs down to one Measured per
 * benchmark name, with times in seconds. Evaluate then looks up the two names of a Comparison,
 * relates their values and tests the result against the row's bound. Both writers go through
 * Ordered and Evaluate, so they agree on row order and verdicts; they differ in rounding and in
 * how they show a missing value. The rows must be registered and the benchmarks run before either
 * writer is called.
 */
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

// The list is a local static because AddComparisons objects in several source files fill it during
// static initialization, whose order between files is not fixed. The first call builds it,
// whichever file that comes from.
std::vector<Comparison>& Comparisons() {
  static std::vector<Comparison> rows;
  return rows;
}

// Results are keyed by the function name alone, without arguments or suffixes such as
// "/real_time", so the names in a Comparison must match what Name() set.
void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    Measured& m = results_[run.run_name.function_name];
    if (run.error_occurred) {
      // One line, whatever the message holds, so that the table stays a table.
      m.skipped.clear();
      for (char c : run.error_message) {
        m.skipped += static_cast<unsigned char>(c) < 0x20 || c == '|' ? ' ' : c;
      }
      // A failed pass is not counted and leaves no figures. Its message stays even if other passes
      // succeed, and ValueOf then rejects the whole benchmark.
      continue;
    }
    // With repetitions, the first pass fills the figures and the median aggregate overwrites them
    // later; mean, standard deviation and further passes are dropped.
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (run.run_type == Run::RT_Iteration) ++m.passes;
    // A single pass has no aggregates: its own figures stand.
    if (!median && !(run.run_type == Run::RT_Iteration && m.passes == 1)) continue;
    // The multiplier is units per second, so a benchmark in milliseconds that reports 2.5 is
    // stored as 2.5 / 1000 = 0.0025 s. Rows can thus compare benchmarks with different units.
    const double toSeconds = 1.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    m.realSeconds = run.GetAdjustedRealTime() * toSeconds;
    m.cpuSeconds = run.GetAdjustedCPUTime() * toSeconds;
    for (const auto& [name, counter] : run.counters) m.counters[name] = counter.value;
  }
  ConsoleReporter::ReportRuns(runs);
}

Machine ThisMachine() {
  Machine machine;
  // sysconf returns -1 when it cannot tell, which becomes one core here.
  machine.cores = static_cast<unsigned>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0) {
      // The + 2 steps over the colon and the space after it. The first processor's entry stands
      // for the machine; without one, cpu stays empty and the table names an unknown CPU.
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
  // loadAfter starts out equal to loadBefore, so it holds a usable value until main replaces it
  // after the run.
  if (getloadavg(&load, 1) == 1) machine.loadBefore = machine.loadAfter = load;
  return machine;
}

namespace {

using Quantity = Comparison::Quantity;
using Relation = Comparison::Relation;
using Shown = Comparison::Shown;

// Empty when the benchmark did not run, was skipped or lacks the row's counter, which keeps a
// missing value apart from a measured zero.
std::optional<double> ValueOf(const Comparison& row, const std::string& name,
                              const std::map<std::string, Measured>& results) {
  auto found = results.find(name);
  if (found == results.end() || !found->second.skipped.empty()) return std::nullopt;
  const Measured& m = found->second;
  switch (row.quantity) {
    case Quantity::kRealTime:
      return m.realSeconds;
    case Quantity::kCpuTime:
      return m.cpuSeconds;
    case Quantity::kCounter: {
      auto counter = m.counters.find(row.counter);
      if (counter == m.counters.end()) return std::nullopt;
      return counter->second;
    }
  }
  return std::nullopt;
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Three significant digits, with k and M for large numbers.
std::string Significant(double value) {
  const char* suffix = "";
  // Scaling to k starts at 10000, not 1000: 2500 prints as "2500", while 12500 becomes 12.5 and
  // prints as "12.5 k".
  if (value >= 1e6) {
    value /= 1e6;
    suffix = " M";
  } else if (value >= 1e4) {
    value /= 1e3;
    suffix = " k";
  }
  const char* format = value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f";
  return Format(format, value) + suffix;
}

// Times come in as seconds and percentages as fractions. For kPerSecond, 0.00008 s gives 1 /
// 0.00008 = 12500, shown as "12.5 k/s".
std::string ShownValue(const Comparison& row, double value) {
  switch (row.shown) {
    case Shown::kPerSecond:
      return value > 0 ? Significant(1.0 / value) + "/s" : "-";
    case Shown::kMicroseconds:
      return Significant(value * 1e6) + " µs";
    case Shown::kMilliseconds:
      return Significant(value * 1e3) + " ms";
    case Shown::kCount:
      return Format("%.2f", value);
    case Shown::kPercent:
      return Format("%.2f %%", value * 100);
  }
  return "-";
}

// An empty relation marks a row that could not be judged; library or floor may still hold the one
// value that was found.
struct Outcome {
  std::optional<double> library, floor, relation;
  bool met = false;
};

Outcome Evaluate(const Comparison& row, const std::map<std::string, Measured>& results) {
  Outcome out;
  out.library = ValueOf(row, row.library, results);
  if (row.relation != Relation::kNone) out.floor = ValueOf(row, row.floor, results);
  if (!out.library || (row.relation != Relation::kNone && !out.floor)) return out;
  switch (row.relation) {
    case Relation::kRate:
      // The quantity is a time, so the rate's share is the inverse ratio: floor 0.0019 s over
      // library 0.002 s gives 0.95, which meets "at least 0.9".
      out.relation = *out.library > 0 ? *out.floor / *out.library : 0;
      break;
    case Relation::kCost:
      out.relation = *out.floor > 0 ? *out.library / *out.floor : 0;
      break;
    case Relation::kDifference:
      out.relation = *out.library - *out.floor;
      break;
    case Relation::kNone:
      out.relation = *out.library;
      break;
  }
  out.met = row.atLeast ? *out.relation >= row.bound : *out.relation <= row.bound;
  return out;
}

std::string RelationText(const Comparison& row, double relation) {
  switch (row.relation) {
    case Relation::kRate:
    case Relation::kCost:
      return Format("%.2f", relation);
    case Relation::kDifference:
      return Format("%+.2f", relation);
    case Relation::kNone:
      return ShownValue(row, relation);
  }
  return "-";
}

// The bound is written in the form of the value it is compared with: 0.9 for a ratio, a signed +1
// for a difference, and the row's own unit when there is no floor.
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
    case Relation::kNone:
      bound = ShownValue(row, row.bound);
      break;
  }
  return (row.atLeast ? "≥ " : "≤ ") + bound;
}

// Gives the reason for the first name that has one, the library before the floor. If both ran,
// what is missing is the row's counter.
std::string Why(const Comparison& row, const std::map<std::string, Measured>& results) {
  for (const std::string& name : {row.library, row.floor}) {
    auto found = results.find(name);
    if (name.empty()) continue;
    if (found == results.end()) return "not run";
    if (!found->second.skipped.empty()) return "skipped: " + found->second.skipped;
  }
  return "not measured";
}

// Sorts a copy, leaving the registered list alone. The stable sort keeps rows of one section in
// the order they were added.
std::vector<Comparison> Ordered(std::vector<Comparison> rows) {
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

// JSON has no notation for infinity or NaN, so these become null, as a missing value does.
std::string JsonNumber(const std::optional<double>& value) {
  if (!value || !std::isfinite(*value)) return "null";
  return Format("%.6g", *value);
}

}  // namespace

std::string MarkdownTable(const std::vector<Comparison>& rows,
                          const std::map<std::string, Measured>& results, const Machine& machine) {
  std::string text =
      "| Figure | Library | Floor | Library vs floor | Target | Met |\n"
      "|---|---:|---:|---:|---|---|\n";
  for (const Comparison& row : Ordered(rows)) {
    const Outcome out = Evaluate(row, results);
    text += "| " + row.figure + " | ";
    if (!out.relation) {
      // The reason takes the library cell and the blanks fill the rest, so the row keeps its six
      // columns.
      text += Why(row, results) + " | | | " + TargetText(row) + " | |\n";
      continue;
    }
    text += ShownValue(row, *out.library) + " | ";
    text += (out.floor ? ShownValue(row, *out.floor) : std::string("-")) + " | ";
    text += (row.relation == Relation::kNone ? std::string("-") : RelationText(row, *out.relation));
    text += " | " + TargetText(row) + " | " + (out.met ? "yes" : "no") + " |\n";
  }
  text += "\nMedians of " + std::to_string(machine.passes) + " passes, " + machine.date + ", on " +
          std::to_string(machine.cores) + " cores of " +
          (machine.cpu.empty() ? std::string("an unknown CPU") : machine.cpu) + ", " +
          machine.kernel + Format(" (load average %.2f", machine.loadBefore) +
          Format(" before the run, %.2f after it).\n", machine.loadAfter);
  return text;
}

// Values are written unformatted, in seconds or as the raw counter. A row that could not be judged
// has "met" false as well; its null relation tells it from a missed target.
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
    text += "    {\"figure\": " + JsonText(row.figure) + ", \"library\": " + JsonText(row.library) +
            ", \"floor\": " + JsonText(row.floor) +
            ", \"quantity\": " + JsonText(QuantityText(row)) +
            ", \"library_value\": " + JsonNumber(out.library) +
            ", \"floor_value\": " + JsonNumber(out.floor) +
            ", \"relation\": " + JsonNumber(out.relation) +
            ", \"target\": " + JsonText(TargetText(row)) +
            ", \"met\": " + (out.met ? "true" : "false") + "}";
  }
  text += "\n  ]\n}\n";
  return text;
}

}  // namespace brellix::bench
