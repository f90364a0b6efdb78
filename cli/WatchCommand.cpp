// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// watch: a live view of the six axes on a terminal, redrawn in place until Ctrl-C.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>

#include "Commands.h"
#include "Interrupt.h"
#include "NumberChecks.h"
#include "Output.h"
#include "Records.h"
#include "Terminal.h"

namespace brellix::cli {
namespace {

constexpr double kRedrawSeconds = 0.1;  // ten pictures a second are plenty for a person

int TerminalWidth() {
  // A count of zero or less means the width is not known.
  const int columns = StandardOutputColumns();
  return columns > 0 ? columns : 80;
}

struct WatchArgs {
  double duration = 0.0;  // 0: until Ctrl-C
  double scale = 0.0;     // 0: the largest value seen
};

// A bar with zero in the middle: the value's share of `full` fills towards its side.
std::string Bar(double value, double full, int width) {
  // Each side gets half the width and at least two cells; an odd width loses one. The brackets and
  // the middle line come on top: width 46 gives 23 cells a side and 49 characters.
  int half = std::max(width / 2, 2);
  std::string left(static_cast<std::size_t>(half), ' ');
  std::string right(static_cast<std::size_t>(half), ' ');
  if (full > 0 && std::isfinite(value)) {
    // Capping the share at 1 keeps cells within half, so the replacements below stay inside their
    // strings. A value of -25 with full 100 and half 23 has the share 0.25; 5.75 rounds to 6
    // cells, and the left side is filled from index 17 up to the zero line.
    double share = std::min(std::fabs(value) / full, 1.0);
    auto cells = static_cast<std::size_t>(std::lround(share * half));
    if (value > 0) {
      right.replace(0, cells, cells, '#');
      // The arrow takes the outermost cell of a side that is already full. It shows only with
      // --scale, because otherwise RunWatch raises the full value to the sample before it draws.
      if (std::fabs(value) > full) right.back() = '>';
    } else if (value < 0) {
      left.replace(static_cast<std::size_t>(half) - cells, cells, cells, '#');
      if (std::fabs(value) > full) left.front() = '<';
    }
  }
  return "[" + left + "|" + right + "]";
}

// Puts the cursor back however the view ends.
class CursorScope {
 public:
  CursorScope() { std::fputs("\033[?25l", stdout); }
  ~CursorScope() {
    std::fputs("\033[?25h", stdout);
    std::fflush(stdout);
  }
  // A copy's destructor would show the cursor again while the view is still running.
  CursorScope(const CursorScope&) = delete;
  CursorScope& operator=(const CursorScope&) = delete;
};

int RunWatch(Session& session, const WatchArgs& args) {
  // Tested before the session is opened, so a redirected run ends without touching the controller.
  if (!StandardOutputIsTerminal()) {
    throw UsageError("watch draws on a terminal; for records to a file or a pipe use stream");
  }
  const double duration = args.duration;
  Controller& c = session.Open();
  Units units = Units::Calibrated(c);
  // A full bar is --scale, or the largest force and the largest torque seen so far: a load far
  // below the rated one still shows.
  double fullForce = args.scale;
  double fullTorque = args.scale;
  const std::string title = "brellix watch  " + session.Options().port + "  frame " +
                            std::to_string(c.ActiveFrame()) + " " + c.FrameName() + "  serial " +
                            c.SerialNumber();

  InterruptScope interrupts;
  CursorScope cursor;
  using Steady = std::chrono::steady_clock;
  // Taken before streaming begins, so --duration also counts the time the stream needs to start.
  const auto start = Steady::now();
  auto now = [&] { return std::chrono::duration<double>(Steady::now() - start).count(); };

  std::deque<double> recent;  // arrival times within the last second, for the rate
  // One second before the start, so the first record is drawn at once.
  double lastDraw = -1.0;
  int linesDrawn = 0;
  Sample sample;
  long total = 0;

  auto draw = [&] {
    int width = TerminalWidth();
    // On 80 columns this gives 46; very narrow or wide terminals stop at 10 and 80.
    int barWidth = std::clamp(width - 34, 10, 80);
    std::vector<std::string> lines;
    // A title that wrapped would take two rows, while the next redraw moves up by the number of
    // lines counted here.
    lines.push_back(title.substr(0, static_cast<std::size_t>(width - 1)));
    // Records per second over the last second, or over what has passed of it so far.
    double rate = recent.size() >= 2 && recent.back() > recent.front()
                      ? static_cast<double>(recent.size() - 1) / (recent.back() - recent.front())
                      : 0.0;
    lines.push_back("status " + std::to_string(sample.status) + "   " + Fixed(rate, 0) +
                    " records/s   " + std::to_string(total) + " records   Ctrl-C to stop");
    lines.push_back("full bar " + Fixed(fullForce, units.Decimals(0)) + " " + units.Unit(0) + ", " +
                    Fixed(fullTorque, units.Decimals(3)) + " " + units.Unit(3) +
                    (args.scale > 0 ? " (--scale)" : " (the largest seen)"));
    for (int axis = 0; axis < 6; ++axis) {
      std::string value = units.Text(sample, axis);
      std::string label = std::string(kAxisLabels[static_cast<std::size_t>(axis)]) + " ";
      // The comparison comes first because the subtraction is unsigned and would wrap to a huge
      // count for a text longer than 11.
      std::string number = std::string(value.size() < 11 ? 11 - value.size() : 0, ' ') + value;
      std::string unit = units.Unit(axis);
      unit.resize(std::max<std::size_t>(unit.size(), 4), ' ');
      double full = axis < 3 ? fullForce : fullTorque;
      bool on = sample.enabled[static_cast<std::size_t>(axis)];
      lines.push_back(label + number + " " + unit + " " +
                      (on ? Bar(units.Value(sample, axis), full, barWidth) : "(off)"));
    }
    std::string out;
    // Moves up over the previous picture, nine lines with the six axes. The first picture has
    // nothing above it to go back over.
    if (linesDrawn > 0) out += "\033[" + std::to_string(linesDrawn) + "A";
    // Each row is erased before it is written, so a shorter line leaves no remains of a longer
    // one.
    for (const std::string& line : lines) out += "\r\033[K" + line + "\n";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    linesDrawn = static_cast<int>(lines.size());
  };

  WhileStreaming(c, [&] {
    // Both conditions are tested once per record, so the view ends between records and not in the
    // middle of a read.
    while (!InterruptScope::Requested() && (duration <= 0 || now() < duration)) {
      c.ReadStreaming();
      double t = now();
      sample = LastSample(c);
      ++total;
      if (args.scale <= 0) {
        for (int axis = 0; axis < 6; ++axis) {
          double value = std::fabs(units.Value(sample, axis));
          if (!std::isfinite(value)) continue;  // an axis that is off
          double& full = axis < 3 ? fullForce : fullTorque;
          full = std::max(full, value);
        }
      }
      // The rate in draw divides intervals, not records, by the time they span: 101 arrivals over
      // one second are 100 intervals, so 100 records/s.
      recent.push_back(t);
      while (!recent.empty() && recent.front() < t - 1.0) recent.pop_front();
      if (t - lastDraw >= kRedrawSeconds) {
        draw();
        lastDraw = t;
      }
    }
  });
  // Shows the last records, which may have come less than a redraw interval after the previous
  // picture, and the final total.
  draw();
  return 0;
}

}  // namespace

void AddWatchCommand(CLI::App& app, Cli& cli) {
  // Shared with the callbacks, since the options are filled in and the action runs after this
  // function has returned.
  auto args = std::make_shared<WatchArgs>();
  CLI::App* watch = app.add_subcommand(
      "watch",
      "Live view on a terminal: the six axes in calibrated units, each with a bar that is full "
      "at the largest force or torque seen so far (or --scale), the status code and the record "
      "rate, redrawn in place until Ctrl-C");
  watch->add_option("--duration", args->duration, "Stop after S seconds instead of at Ctrl-C")
      ->check(PositiveNumber("a number of seconds above 0"));
  watch
      ->add_option("--scale", args->scale,
                   "A full bar at this value either side of zero, in the calibration's units, "
                   "for forces and torques alike (default: the largest seen)")
      ->check(PositiveNumber("a number above 0"));
  watch->callback(
      [&cli, args] { cli.action = [args](Session& session) { return RunWatch(session, *args); }; });
}

}  // namespace brellix::cli
