// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/CsvDownload.h"

#include "Output.h"
#include "RecordingHeader.h"

namespace brellix::cli::dashboard {

// The window is fixed here, before the first Next(), so the headers can describe it. The station
// and the clock are held by reference and must outlive the download.
CsvDownload::CsvDownload(const Station& station, const HostClock& clock, double seconds)
    : station_(station),
      clock_(clock),
      seconds_(seconds),
      window_(station.Window(seconds, kRowsPerPart)) {
  cursor_ = window_.from;
}

std::string CsvDownload::ShortBy() const {
  if (!window_.cutShort) return "";
  return "the history held " + Fixed(window_.heldSeconds, 1) + " s of the " + Shortest(seconds_) +
         " s asked for";
}

// The first call gives only the heading lines; each later one gives up to kRowsPerPart rows. A
// window of 4500 rows goes out as the heading, then 2000, 2000 and 500 rows, the last with `more`
// false.
HttpBodySource::Part CsvDownload::Next() {
  Part part;
  std::string& out = part.text;
  if (!started_) {
    started_ = true;
    std::vector<std::string> lines = window_.description;
    // The time column counts from the dashboard's start, the same for every controller.
    lines.insert(lines.begin() + (lines.empty() ? 0 : 1), StartLine(clock_.WallTime(0.0)));
    lines.push_back(
        "# download: the last " + Shortest(seconds_) + " s" +
        (window_.cutShort ? ", cut short: " + ShortBy() + ", which is all of it" : std::string()));
    for (const std::string& line : lines) out += line + "\n";
    out += window_.units.CsvHeading() + "\n";
    return part;
  }
  if (cursor_ >= window_.to) {
    part.more = false;
    return part;
  }
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(kRowsPerPart, window_.to - cursor_));
  Station::Batch batch;
  if (!window_.head.empty()) {
    // The first part as the window found it, whatever the history has overwritten since.
    batch.epoch = window_.epoch;
    batch.first = cursor_;
    batch.records = std::move(window_.head);
    // A moved-from container need not be empty; clearing it makes the next call read from the
    // station.
    window_.head.clear();
  } else {
    batch = station_.RecordsFrom(cursor_, wanted);
  }
  // Rows of another epoch would be converted with the units of this window, under a heading that
  // no longer fits them.
  if (batch.epoch != window_.epoch) {
    out =
        "# cut short: the units changed while the file was made; the records after this "
        "line are not in it\n";
    part.more = false;
    return part;
  }
  if (batch.first > cursor_) {
    out += "# cut short: " + std::to_string(batch.first - cursor_) +
           " records were overwritten in the history while the file was made\n";
    // Skipping the gap keeps the cursor on the record about to be written: from 4000 with a batch
    // that starts at 4600, 600 are reported lost.
    cursor_ = batch.first;
  }
  for (const StampedSample& r : batch.records) {
    // After such a skip the batch can reach past the window's end.
    if (cursor_ >= window_.to) break;
    out += window_.units.CsvRow(r.sample, Fixed(r.time, 6)) + "\n";
    ++cursor_;
  }
  // An empty batch ends the file too, since the cursor would not move again.
  part.more = cursor_ < window_.to && !batch.records.empty();
  return part;
}

}  // namespace brellix::cli::dashboard
