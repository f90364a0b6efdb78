// stream: records as the controller sends them, each with the host's time of arrival.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "Commands.h"
#include "Interrupt.h"
#include "Output.h"
#include "Records.h"

namespace brellix::cli {
namespace {

struct StreamArgs {
  long count = 0;         // 0: no limit
  double duration = 0.0;  // 0: no limit
  std::string csv;
  std::string units = "counts";
};

// The CSV file, closed on every way out; "-" is standard output.
class CsvFile {
 public:
  explicit CsvFile(const std::string& path) {
    if (path.empty()) return;
    if (path == "-") {
      toStdout_ = true;
      return;
    }
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
      throw automation::Error(automation::runtime::kPathFileAccessError,
                              "Cannot write " + path + ": " + std::strerror(errno));
    }
    owned_ = true;
    path_ = path;
  }
  ~CsvFile() {
    if (owned_) std::fclose(file_);
  }
  CsvFile(const CsvFile&) = delete;
  CsvFile& operator=(const CsvFile&) = delete;

  bool Active() const { return file_ != nullptr || toStdout_; }
  bool ToStdout() const { return toStdout_; }
  void Line(const std::string& text) {
    if (toStdout_) {
      PrintLine(text);  // a reader that goes away ends the stream, as for the other forms
      return;
    }
    if (std::fputs(text.c_str(), file_) < 0 || std::fputc('\n', file_) < 0) Failed();
  }
  void Close() {
    if (owned_ && std::fclose(file_) != 0) {
      owned_ = false;
      Failed();
    }
    owned_ = false;
  }

 private:
  [[noreturn]] void Failed() {
    throw automation::Error(automation::runtime::kDeviceIoError,
                            "Writing " + (path_.empty() ? std::string("the CSV output") : path_) +
                                " failed: " + std::strerror(errno));
  }

  std::FILE* file_ = nullptr;
  bool owned_ = false;
  bool toStdout_ = false;
  std::string path_;
};

int RunStream(Session& session, const StreamArgs& args) {
  Units::Kind kind = Units::Parse(args.units);
  Controller& c = session.Open();
  Units units = Units::Of(kind, c);
  CsvFile csv(args.csv);
  InterruptScope interrupts;

  using Steady = std::chrono::steady_clock;
  const auto start = Steady::now();
  auto elapsed = [&] { return std::chrono::duration<double>(Steady::now() - start).count(); };

  long records = 0;
  long resyncs = 0;
  std::uint64_t skipped = 0;
  std::size_t recordSize = 0;
  double firstTime = 0.0, lastTime = 0.0;
  bool interrupted = false;

  WhileStreaming(c, [&] {
    for (;;) {
      if (args.count > 0 && records >= args.count) break;
      if (args.duration > 0 && elapsed() >= args.duration) break;
      if (InterruptScope::Requested()) {
        interrupted = true;
        break;
      }
      // The reader has gone: nothing more to do.
      if ((!csv.Active() || csv.ToStdout()) && !OutputOpen()) break;

      std::uint64_t before = session.ReceivedBytes();
      std::string raw = c.ReadStreaming();
      double time = elapsed();
      std::uint64_t used = session.ReceivedBytes() - before;
      std::uint64_t extra = used > raw.size() ? used - raw.size() : 0;
      // Before the first record the controller may pass over the end of its answer to "QS";
      // less than a record there is the start of the stream, not a record lost.
      if (records == 0 && extra < raw.size()) extra = 0;
      if (extra > 0) {
        // The controller had to skip bytes to find a whole record: lines of the wrong length,
        // or a binary record whose checksum failed.
        ++resyncs;
        skipped += extra;
      }
      recordSize = raw.size();
      if (records == 0) firstTime = time;
      lastTime = time;
      ++records;

      Sample sample = LastSample(c);
      std::string stamp = Fixed(time, 6);
      if (records == 1) {
        // Headings come with the first record: a stream that never starts prints nothing.
        if (csv.Active()) {
          csv.Line(units.CsvHeading());
        } else if (!session.Json()) {
          PrintLine(units.Heading(true));
        }
      }
      if (csv.Active()) {
        csv.Line(units.CsvRow(sample, stamp));
      } else if (session.Json()) {
        PrintJsonLine(units.RecordJson(sample, std::round(time * 1e6) / 1e6));
      } else {
        PrintLine(units.Row(sample, &stamp));
      }
    }
  });
  csv.Close();

  std::string summary = "stream: " + std::to_string(records) + " record" +
                        (records == 1 ? "" : "s") + " in " + Fixed(lastTime, 3) + " s";
  if (records >= 2 && lastTime > firstTime) {
    summary +=
        ", " + Fixed(static_cast<double>(records - 1) / (lastTime - firstTime), 1) + " records/s";
  }
  if (resyncs == 0) {
    summary += "; none dropped or resynchronised";
  } else {
    std::uint64_t lost = recordSize ? (skipped + recordSize - 1) / recordSize : 0;
    summary += "; " + std::to_string(resyncs) + " resynchronisation" + (resyncs == 1 ? "" : "s") +
               ", " + std::to_string(skipped) + (skipped == 1 ? " byte" : " bytes") +
               " skipped (about " + std::to_string(lost) + " record" + (lost == 1 ? "" : "s") +
               " dropped)";
  }
  if (interrupted) summary += "; stopped by interrupt";
  std::fprintf(stderr, "%s\n", summary.c_str());
  return 0;
}

}  // namespace

void AddStreamCommand(CLI::App& app, Cli& cli) {
  auto args = std::make_shared<StreamArgs>();
  CLI::App* stream = app.add_subcommand(
      "stream",
      "Stream records (QS) as they arrive, each with the host time in seconds since the stream "
      "began, until --count, --duration or Ctrl-C; then stop the stream (QR) and report the "
      "number of records, the rate and any records dropped or resynchronised on standard error");
  CLI::Option* count = stream->add_option("--count", args->count, "Stop after N records")
                           ->check(CLI::PositiveNumber);
  CLI::Option* duration = stream->add_option("--duration", args->duration, "Stop after S seconds")
                              ->check(CLI::PositiveNumber);
  count->excludes(duration);
  stream->add_option("--csv", args->csv,
                     "Write the records to FILE as CSV (time,status,fx..tz) instead of standard "
                     "output; - for standard output");
  stream->add_option("--units", args->units, "counts (default) or cal, as for read")
      ->check(CLI::IsMember({"counts", "cal"}));
  stream->callback([&cli, args] {
    cli.action = [args](Session& session) { return RunStream(session, *args); };
  });
}

}  // namespace brellix::cli
