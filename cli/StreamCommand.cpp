// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// stream: records as the controllers send them, each with the host's time of arrival; with
// several --port options, the records of every controller in one output, in host-time order.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <thread>

#include "ArrivalQueue.h"
#include "Commands.h"
#include "CsvFile.h"
#include "HostClock.h"
#include "Interrupt.h"
#include "NumberChecks.h"
#include "Output.h"
#include "RecordingHeader.h"
#include "Records.h"
#include "StreamOutput.h"

namespace brellix::cli {
namespace {

// Records that may wait for the output, of all controllers together: seconds of them at the
// rates a serial line carries.
constexpr std::size_t kQueueRoom = 8192;
// How often the writer looks for Ctrl-C while no record comes.
constexpr std::chrono::milliseconds kWriterWait{100};
// How long records wait for the output at most: a reader behind a pipe gets them in blocks this
// far apart, where one write for each record cost more than reading it did.
constexpr double kOutputInterval = 0.1;

struct StreamArgs {
  long count = 0;         // 0: no limit; with several ports, records of each
  double duration = 0.0;  // 0: no limit
  std::string csv;
  std::string units = "counts";
};

// One controller of the stream, and what its reader counted for the summary. The counts are
// the reader thread's until it has been joined.
struct PortStream {
  PortStream(Session& s, Controller& c, Units u) : session(s), controller(c), units(std::move(u)) {}

  Session& session;
  Controller& controller;
  Units units;
  long records = 0;
  long resyncs = 0;
  std::uint64_t skipped = 0;
  std::size_t recordSize = 0;
  double firstTime = 0.0;
  double lastTime = 0.0;
  std::exception_ptr failure;

  const std::string& Name() const { return session.Options().port; }
};

// Reads one controller's stream into the queue until the count or the duration is reached or
// the stream is asked to stop; a failure stops every other stream too.
void ReadPort(PortStream& p, std::size_t index, const StreamArgs& args, const HostClock& clock,
              ArrivalQueue& queue) {
  try {
    WhileStreaming(p.controller, [&] {
      while (!queue.Stopping()) {
        if (args.count > 0 && p.records >= args.count) break;
        if (args.duration > 0 && clock.Now() >= args.duration) break;
        const std::uint64_t before = p.session.ReceivedBytes();
        const std::string raw = p.controller.ReadStreaming();
        const std::uint64_t used = p.session.ReceivedBytes() - before;
        std::uint64_t extra = used > raw.size() ? used - raw.size() : 0;
        // Before the first record the controller may pass over the end of its answer to "QS";
        // less than a record there is the start of the stream, not a record lost.
        if (p.records == 0 && extra < raw.size()) extra = 0;
        if (extra > 0) {
          // The controller had to skip bytes to find a whole record: lines of the wrong length,
          // or a binary record whose checksum failed.
          ++p.resyncs;
          p.skipped += extra;
        }
        p.recordSize = raw.size();
        const double time = queue.Push(index, LastSample(p.controller));
        if (p.records == 0) p.firstTime = time;
        p.lastTime = time;
        ++p.records;
      }
    });
  } catch (...) {
    p.failure = std::current_exception();
    queue.Stop();
  }
  queue.ReaderDone();
}

// "stream: 200 records in 2.001 s, 100.0 records/s; none dropped or resynchronised", with the
// port after "stream: " when there are several.
std::string PortSummary(const PortStream& p, bool named) {
  std::string summary = "stream" + (named ? " (" + p.Name() + ")" : std::string()) + ": " +
                        std::to_string(p.records) + " record" + (p.records == 1 ? "" : "s") +
                        " in " + Fixed(p.lastTime, 3) + " s";
  if (p.records >= 2 && p.lastTime > p.firstTime) {
    summary += ", " + Fixed(static_cast<double>(p.records - 1) / (p.lastTime - p.firstTime), 1) +
               " records/s";
  }
  if (p.resyncs == 0) {
    summary += "; none dropped or resynchronised";
  } else {
    std::uint64_t lost = p.recordSize ? (p.skipped + p.recordSize - 1) / p.recordSize : 0;
    summary += "; " + std::to_string(p.resyncs) + " resynchronisation" +
               (p.resyncs == 1 ? "" : "s") + ", " + std::to_string(p.skipped) +
               (p.skipped == 1 ? " byte" : " bytes") + " skipped (about " + std::to_string(lost) +
               " record" + (lost == 1 ? "" : "s") + " dropped)";
  }
  return summary;
}

// Forces in one unit per column: controllers calibrated in different units cannot share one.
void RequireOneUnit(const std::vector<std::unique_ptr<PortStream>>& ports) {
  const Units& first = ports.front()->units;
  for (const auto& p : ports) {
    if (p->units.Unit(0) == first.Unit(0) && p->units.Unit(3) == first.Unit(3)) continue;
    throw UsageError("--units cal: " + ports.front()->Name() + " measures in " + first.Unit(0) +
                     " and " + first.Unit(3) + ", " + p->Name() + " in " + p->units.Unit(0) +
                     " and " + p->units.Unit(3) +
                     ", and one column cannot hold both: record in counts (the # lines of "
                     "--csv give each controller's counts per unit) or one controller at a time");
  }
}

int RunStream(Session& session, const StreamArgs& args) {
  Units::Kind kind = Units::Parse(args.units);
  // Each port is opened and restarted in turn, so that a restart's questions come one at a time.
  std::vector<std::unique_ptr<PortStream>> ports;
  for (std::size_t i = 0; i < session.PortCount(); ++i) {
    Session& one = session.ForPort(i);
    Controller& c = one.Open();
    ports.push_back(std::make_unique<PortStream>(one, c, Units::Of(kind, c)));
  }
  const bool several = ports.size() > 1;
  if (several) RequireOneUnit(ports);
  const Units& units = ports.front()->units;

  CsvFile csv(args.csv);
  std::vector<std::string> header;
  if (csv.Active()) {
    std::vector<RecordedPort> recorded;
    for (const auto& p : ports) recorded.push_back({p->session, p->controller, p->units});
    header = RecordingHeader(recorded);
  }
  // The text table's port column: every name padded to the longest.
  std::size_t nameWidth = 4;
  for (const auto& p : ports) nameWidth = std::max(nameWidth, p->Name().size());
  auto padded = [nameWidth](const std::string& name) {
    return name + std::string(nameWidth - name.size(), ' ');
  };
  InterruptScope interrupts;

  const std::string startLine = StartLine();
  const HostClock clock;
  ArrivalQueue queue(clock, kQueueRoom, ports.size());
  std::vector<std::thread> readers;
  // However the writing ends, the readers are stopped and joined before anything else goes.
  struct JoinReaders {
    ArrivalQueue& queue;
    std::vector<std::thread>& readers;
    ~JoinReaders() {
      queue.Stop();
      for (std::thread& reader : readers) {
        if (reader.joinable()) reader.join();
      }
    }
  } joinReaders{queue, readers};
  for (std::size_t i = 0; i < ports.size(); ++i) {
    readers.emplace_back(ReadPort, std::ref(*ports[i]), i, std::cref(args), std::cref(clock),
                         std::ref(queue));
  }

  // Standard output, or the CSV file (standard output too with "-"), in blocks.
  StreamOutput output(
      [&](const std::string& block) {
        if (csv.Active()) return csv.Write(block);
        PrintText(block);
        return OutputOpen();
      },
      kOutputInterval);
  long taken = 0;
  bool interrupted = false;
  std::vector<Arrival> batch;
  std::chrono::milliseconds wait = kWriterWait;
  while (queue.Take(batch, wait)) {
    const double now = clock.Now();
    output.FlushIfDue(now);
    for (const Arrival& arrival : batch) {
      ++taken;
      if (output.Gone()) continue;  // the rest has nowhere to go
      const Sample& sample = arrival.sample;
      const std::string* port = several ? &ports[arrival.port]->Name() : nullptr;
      const std::string portColumn = several ? padded(*port) : std::string();
      std::string stamp = Fixed(arrival.time, 6);
      if (taken == 1) {
        // Headings come with the first record: a stream that never starts prints nothing.
        if (csv.Active()) {
          output.AddLine(header.front());
          output.AddLine(startLine);
          for (std::size_t i = 1; i < header.size(); ++i) output.AddLine(header[i]);
          output.AddLine(units.CsvHeading(several));
        } else if (!session.Json()) {
          output.AddLine(units.Heading(true, several ? padded("port") : std::string()));
        }
      }
      // One JSON object per line: whatever ends the run, the lines written are whole records.
      if (csv.Active()) {
        output.AddRecord(units.CsvRow(sample, stamp, port));
      } else if (session.Json()) {
        output.AddRecord(
            units.RecordJson(sample, std::round(arrival.time * 1e6) / 1e6, port).Dump());
      } else {
        output.AddRecord(units.Row(sample, &stamp, portColumn));
      }
    }
    batch.clear();
    output.FlushIfDue(now);
    // The reader has gone: nothing more to do.
    if (output.Gone()) queue.Stop();
    if (!interrupted && InterruptScope::Requested()) {
      interrupted = true;
      queue.Stop();
    }
    const double left = output.SecondsUntilDue(clock.Now(), kWriterWait.count() / 1000.0);
    wait = std::chrono::milliseconds(static_cast<long>(std::ceil(left * 1000)));
  }
  // Whatever ended the stream, what was taken goes out before the summary.
  output.Flush(clock.Now());
  const long written = output.RecordsWritten();
  for (std::thread& reader : readers) reader.join();
  csv.Close();

  std::string notes;
  if (written < taken) {
    notes += "; the reader closed the output after " + std::to_string(written) + " record" +
             (written == 1 ? "" : "s");
  }
  if (interrupted) notes += "; stopped by interrupt";
  if (!several) {
    // One controller: a failure is the whole report, as for any command.
    if (ports.front()->failure) std::rethrow_exception(ports.front()->failure);
    std::fprintf(stderr, "%s%s\n", PortSummary(*ports.front(), false).c_str(), notes.c_str());
    return 0;
  }
  // Several: what each one recorded, then the one that failed, if one did.
  for (const auto& p : ports) std::fprintf(stderr, "%s\n", PortSummary(*p, true).c_str());
  std::fprintf(stderr, "stream: %ld records of %zu controllers, in host-time order%s\n", taken,
               ports.size(), notes.c_str());
  for (const auto& p : ports) {
    if (!p->failure) continue;
    Note("the stream of " + p->Name() + " failed; the others were stopped with it");
    std::rethrow_exception(p->failure);
  }
  return 0;
}

}  // namespace

void AddStreamCommand(CLI::App& app, Cli& cli) {
  auto args = std::make_shared<StreamArgs>();
  CLI::App* stream = app.add_subcommand(
      "stream",
      "Stream records (QS) as they arrive, each with the host time in seconds since the stream "
      "began, until --count, --duration or Ctrl-C; then stop the stream (QR) and report the "
      "number of records, the rate and any records dropped or resynchronised on standard error. "
      "With --port given once for each of several controllers, every one is opened and "
      "restarted in turn and streamed at once, and their records come out together in the "
      "order of one host clock, with a port column (a \"port\" key in JSON)");
  CLI::Option* count =
      stream->add_option("--count", args->count, "Stop after N records (of each controller)")
          ->check(WholeNumber(1, 1000000000));
  CLI::Option* duration = stream->add_option("--duration", args->duration, "Stop after S seconds")
                              ->check(PositiveNumber("a number of seconds above 0"));
  count->excludes(duration);
  stream
      ->add_option("--csv", args->csv,
                   "Write the records to FILE as CSV (time,status,fx..tz; time,port,status,"
                   "fx..tz for several controllers) instead of standard output, after # lines "
                   "that say when, where and how they were recorded (start time, and for each "
                   "port its name, firmware, serial number, units, sample frequency, data "
                   "format, bias); - for standard output")
      ->check(NotEmpty("a file name, or - for standard output"));
  stream->add_option("--units", args->units, "counts (default) or cal, as for read")
      ->check(CLI::IsMember({"counts", "cal"}));
  stream->callback([&cli, args] {
    cli.action = [args](Session& session) { return RunStream(session, *args); };
  });
}

}  // namespace brellix::cli
