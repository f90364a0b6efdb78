// watch: a live view of the six axes on a terminal, redrawn in place until Ctrl-C.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>

#include "Commands.h"
#include "Interrupt.h"
#include "Output.h"
#include "Records.h"

namespace brellix::cli {
namespace {

constexpr double kRedrawSeconds = 0.1;  // ten pictures a second are plenty for a person

int TerminalWidth() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// A bar with zero in the middle: the value's share of `full` fills towards its side.
std::string Bar(double value, double full, int width) {
  int half = std::max(width / 2, 2);
  std::string left(static_cast<std::size_t>(half), ' ');
  std::string right(static_cast<std::size_t>(half), ' ');
  if (full > 0 && std::isfinite(value)) {
    double share = std::min(std::fabs(value) / full, 1.0);
    auto cells = static_cast<std::size_t>(std::lround(share * half));
    if (value > 0) {
      right.replace(0, cells, cells, '#');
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
  CursorScope(const CursorScope&) = delete;
  CursorScope& operator=(const CursorScope&) = delete;
};

int RunWatch(Session& session, double duration) {
  if (!::isatty(STDOUT_FILENO)) {
    throw UsageError("watch draws on a terminal; for records to a file or a pipe use stream");
  }
  Controller& c = session.Open();
  Units units = Units::Calibrated(c);
  const double ratedForce = c.MaxForce();
  const double ratedTorque = c.MaxTorque();
  const std::string title = "brellix watch  " + session.Options().port + "  frame " +
                            std::to_string(c.ActiveFrame()) + " " + c.FrameName() + "  serial " +
                            c.SerialNumber();

  InterruptScope interrupts;
  CursorScope cursor;
  using Steady = std::chrono::steady_clock;
  const auto start = Steady::now();
  auto now = [&] { return std::chrono::duration<double>(Steady::now() - start).count(); };

  std::deque<double> recent;  // arrival times within the last second, for the rate
  double lastDraw = -1.0;
  int linesDrawn = 0;
  Sample sample;
  long total = 0;

  auto draw = [&] {
    int width = TerminalWidth();
    int barWidth = std::clamp(width - 34, 10, 80);
    std::vector<std::string> lines;
    lines.push_back(title.substr(0, static_cast<std::size_t>(width - 1)));
    // Records per second over the last second, or over what has passed of it so far.
    double rate = recent.size() >= 2 && recent.back() > recent.front()
                      ? static_cast<double>(recent.size() - 1) / (recent.back() - recent.front())
                      : 0.0;
    lines.push_back("status " + std::to_string(sample.status) + "   " + Fixed(rate, 0) +
                    " records/s   " + std::to_string(total) + " records   Ctrl-C to stop");
    for (int axis = 0; axis < 6; ++axis) {
      std::string value = units.Text(sample, axis);
      std::string label = std::string(kAxisLabels[static_cast<std::size_t>(axis)]) + " ";
      std::string number = std::string(value.size() < 11 ? 11 - value.size() : 0, ' ') + value;
      std::string unit = units.Unit(axis);
      unit.resize(std::max<std::size_t>(unit.size(), 4), ' ');
      double full = axis < 3 ? ratedForce : ratedTorque;
      lines.push_back(label + number + " " + unit + " " +
                      Bar(units.Value(sample, axis), full, barWidth));
    }
    std::string out;
    if (linesDrawn > 0) out += "\033[" + std::to_string(linesDrawn) + "A";
    for (const std::string& line : lines) out += "\r\033[K" + line + "\n";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    linesDrawn = static_cast<int>(lines.size());
  };

  WhileStreaming(c, [&] {
    while (!InterruptScope::Requested() && (duration <= 0 || now() < duration)) {
      c.ReadStreaming();
      double t = now();
      sample = LastSample(c);
      ++total;
      recent.push_back(t);
      while (!recent.empty() && recent.front() < t - 1.0) recent.pop_front();
      if (t - lastDraw >= kRedrawSeconds) {
        draw();
        lastDraw = t;
      }
    }
  });
  draw();
  return 0;
}

}  // namespace

void AddWatchCommand(CLI::App& app, Cli& cli) {
  auto duration = std::make_shared<double>(0.0);
  CLI::App* watch = app.add_subcommand(
      "watch",
      "Live view on a terminal: the six axes in calibrated units, each with a bar to its rated "
      "load, the status code and the record rate, redrawn in place until Ctrl-C");
  watch->add_option("--duration", *duration, "Stop after S seconds instead of at Ctrl-C")
      ->check(CLI::PositiveNumber);
  watch->callback([&cli, duration] {
    cli.action = [duration](Session& session) { return RunWatch(session, *duration); };
  });
}

}  // namespace brellix::cli
