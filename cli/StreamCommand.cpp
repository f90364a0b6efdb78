// stream: records as the controller sends them, each with the host's time of arrival.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "Commands.h"
#include "CsvFile.h"
#include "Interrupt.h"
#include "NumberChecks.h"
#include "Output.h"
#include "RecordingHeader.h"
#include "Records.h"

namespace brellix::cli {
namespace {

struct StreamArgs {
  long count = 0;         // 0: no limit
  double duration = 0.0;  // 0: no limit
  std::string csv;
  std::string units = "counts";
};

int RunStream(Session& session, const StreamArgs& args) {
  Units::Kind kind = Units::Parse(args.units);
  Controller& c = session.Open();
  Units units = Units::Of(kind, c);
  CsvFile csv(args.csv);
  std::vector<std::string> header;
  if (csv.Active()) header = RecordingHeader(session, c, units);
  InterruptScope interrupts;

  using Steady = std::chrono::steady_clock;
  const std::string startLine = StartLine();
  const auto start = Steady::now();
  auto elapsed = [&] { return std::chrono::duration<double>(Steady::now() - start).count(); };

  long records = 0;
  long written = 0;  // records that reached their output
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
          csv.Line(header.front());
          csv.Line(startLine);
          for (std::size_t i = 1; i < header.size(); ++i) csv.Line(header[i]);
          csv.Line(units.CsvHeading());
        } else if (!session.Json()) {
          PrintLine(units.Heading(true));
        }
      }
      // One JSON object per line: whatever ends the run, the lines written are whole records.
      if (csv.Active()) {
        csv.Line(units.CsvRow(sample, stamp));
      } else if (session.Json()) {
        PrintJsonLine(units.RecordJson(sample, std::round(time * 1e6) / 1e6));
      } else {
        PrintLine(units.Row(sample, &stamp));
      }
      // The reader has gone: nothing more to do.
      if ((!csv.Active() || csv.ToStdout()) && !OutputOpen()) break;
      ++written;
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
  if (written < records) {
    summary += "; the reader closed the output after " + std::to_string(written) + " record" +
               (written == 1 ? "" : "s");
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
                           ->check(WholeNumber(1, 1000000000));
  CLI::Option* duration = stream->add_option("--duration", args->duration, "Stop after S seconds")
                              ->check(PositiveNumber("a number of seconds above 0"));
  count->excludes(duration);
  stream
      ->add_option("--csv", args->csv,
                   "Write the records to FILE as CSV (time,status,fx..tz) instead of standard "
                   "output, after # lines that say when, where and how they were recorded "
                   "(start time, port, firmware, serial number, units, sample frequency, data "
                   "format, bias); - for standard output")
      ->check(NotEmpty("a file name, or - for standard output"));
  stream->add_option("--units", args->units, "counts (default) or cal, as for read")
      ->check(CLI::IsMember({"counts", "cal"}));
  stream->callback([&cli, args] {
    cli.action = [args](Session& session) { return RunStream(session, *args); };
  });
}

}  // namespace brellix::cli
