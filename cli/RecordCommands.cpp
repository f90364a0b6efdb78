// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// read, bias, unbias, delete-biases, peaks: single records and what the controller keeps of
// them.
#include <memory>

#include "Commands.h"
#include "Interrupt.h"
#include "NumberChecks.h"
#include "Output.h"
#include "Records.h"

namespace brellix::cli {
namespace {

struct ReadArgs {
  int count = 1;
  std::string units = "counts";
};

// The units name is parsed before the port is opened, so a wrong name fails without touching the
// controller. The units themselves come after the opening, since calibrated ones are read from the
// controller.
int RunRead(Session& session, const ReadArgs& args) {
  Units::Kind kind = Units::Parse(args.units);
  Controller& c = session.Open();
  Units units = Units::Of(kind, c);
  // Ctrl-C ends the reading, and what was read is still shown.
  InterruptScope interrupts;
  Json records = Json::MakeArray();
  int done = 0;
  // The interrupt is looked at between records, so a record that has begun is finished and
  // counted. Ctrl-C during the third of ten leaves done at 3.
  for (; done < args.count && !InterruptScope::Requested(); ++done) {
    // QuickData has to come first: LastSample asks for no new record, it only picks up the one the
    // controller object holds.
    c.QuickData();
    Sample sample = LastSample(c);
    if (session.Json()) {
      records.Push(units.RecordJson(sample));
    } else {
      // The heading comes with the first record, so a failed read prints no table at all.
      if (done == 0) PrintLine(units.Heading(false));
      PrintLine(units.Row(sample, nullptr));
    }
  }
  if (session.Json()) {
    // In JSON the records come out as one object after the loop, so an error in the middle prints
    // none of them, while the text table has already shown its rows by then.
    Json out = Json::MakeObject();
    units.Describe(out);
    out.Set("records", std::move(records));
    PrintJson(out);
  }
  // Ctrl-C during the last record leaves done equal to the count, and the command ends as a
  // complete one with 0.
  if (done < args.count) {
    Note("read: interrupted after " + std::to_string(done) + " of " + std::to_string(args.count) +
         " records");
    return 130;  // as a shell reports a command that Ctrl-C ended
  }
  return 0;
}

// Without collection the controller's peaks are no peaks of the load: nothing is shown as one.
int ShowPeaksOff(Session& session, Controller& c, bool clear) {
  // Clearing comes before the output, so "cleared": true is printed only once ClearPeaks has
  // returned.
  if (clear) c.ClearPeaks();
  if (session.Json()) {
    Json out = Json::MakeObject();
    out.Set("collect_peaks", false);
    // The same twelve keys as RunPeaks prints, with null values, so a reader of the JSON finds one
    // shape in both cases.
    for (const char* key : kAxisKeys) out.Set(std::string("min_") + key, Json());
    for (const char* key : kAxisKeys) out.Set(std::string("max_") + key, Json());
    out.Set("cleared", clear);
    PrintJson(out);
  }
  Note(std::string("peak collection is off, so there are no peaks to show; turn it on with set "
                   "collect-peaks on") +
       (clear ? " (peaks cleared)" : ""));
  return 0;
}

int RunPeaks(Session& session, bool clear) {
  Controller& c = session.Open();
  if (!c.CollectPeaks()) return ShowPeaksOff(session, c, clear);
  c.ReadPeakData();
  // One query fills all twelve; the rest are read from what it brought.
  const std::int32_t minima[6] = {c.MinFx(), c.MinFy(), c.MinFz(), c.MinTx(), c.MinTy(), c.MinTz()};
  const std::int32_t maxima[6] = {c.MaxFx(), c.MaxFy(), c.MaxFz(), c.MaxTx(), c.MaxTy(), c.MaxTz()};
  // The peaks are already copied into the two arrays, so clearing here does not change what is
  // shown below.
  if (clear) c.ClearPeaks();
  if (session.Json()) {
    Json out = Json::MakeObject();
    out.Set("collect_peaks", true);
    for (std::size_t i = 0; i < 6; ++i) out.Set(std::string("min_") + kAxisKeys[i], minima[i]);
    for (std::size_t i = 0; i < 6; ++i) out.Set(std::string("max_") + kAxisKeys[i], maxima[i]);
    out.Set("cleared", clear);
    PrintJson(out);
  } else {
    std::string heading = "      ";
    std::string low = "min   ";
    std::string high = "max   ";
    for (std::size_t i = 0; i < 6; ++i) {
      // Right-aligns to ten characters: "-1234" gets five spaces before it. A text of ten or more
      // gets one space, so neighbours never run together, though that column then shifts.
      auto pad = [](const std::string& s) {
        return std::string(s.size() < 10 ? 10 - s.size() : 1, ' ') + s;
      };
      heading += pad(kAxisLabels[i]);
      low += pad(std::to_string(minima[i]));
      high += pad(std::to_string(maxima[i]));
    }
    PrintLine(heading);
    PrintLine(low);
    PrintLine(high);
    if (clear) Note("peaks cleared");
  }
  return 0;
}

}  // namespace

void AddRecordCommands(CLI::App& app, Cli& cli) {
  auto readArgs = std::make_shared<ReadArgs>();
  CLI::App* read = app.add_subcommand(
      "read",
      "Read N single records (Ctrl-T): the status code and FX..TZ, in counts or in "
      "calibrated units");
  read->add_option("-n,--count", readArgs->count, "How many records (default 1)")
      ->check(WholeNumber(1, 1000000));
  read->add_option("--units", readArgs->units,
                   "counts (default), or cal: forces and torques divided by the counts per "
                   "unit of the active tool frame, with the unit names")
      ->check(CLI::IsMember({"counts", "cal"}));
  read->callback([&cli, readArgs] {
    cli.action = [readArgs](Session& session) { return RunRead(session, *readArgs); };
  });

  // The session notes each bias command, for the recordings that follow it in the chain.
  auto addBias = [&app, &cli](const std::string& name, const std::string& help,
                              void (Controller::*member)(), const std::string& done) {
    AddSessionAction(
        app, cli, name, help,
        [name, member](Session& session) {
          (session.Open().*member)();
          session.NoteBias(name);
        },
        done);
  };
  // A restart forgets every bias; memory store does not keep them.
  addBias("bias", "Bias the sensor: the present load becomes zero (SB)", &Controller::Bias,
          "biased; the bias lasts until the controller restarts");
  addBias("unbias", "Remove the last bias (SU)", &Controller::UnBias,
          "unbiased; a restart forgets every bias");
  addBias("delete-biases", "Delete every bias the controller holds (SZ)",
          &Controller::DeleteAllBiases, "all biases deleted");

  auto clear = std::make_shared<bool>(false);
  CLI::App* peaks = app.add_subcommand(
      "peaks",
      "Show the minimum and maximum of each axis since the peaks were last cleared; with the "
      "collect-peaks setting off, say so instead");
  peaks->add_flag("--clear", *clear, "Clear the peaks after reading them (SC)");
  peaks->callback([&cli, clear] {
    cli.action = [clear](Session& session) { return RunPeaks(session, *clear); };
  });
}

}  // namespace brellix::cli
