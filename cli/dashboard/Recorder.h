// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Json.h"
#include "dashboard/RecordBatch.h"

namespace brellix::cli::dashboard {

// The forms a recording is written in: the CSV of `stream --csv`, or the JSON lines of
// `stream --json`.
enum class RecordFormat { kCsv, kJsonLines };
// "csv", "jsonl".
std::optional<RecordFormat> ParseRecordFormat(const std::string& name);
const char* RecordFormatName(RecordFormat format);

// What a recording's file starts with, and from which record of the controller it takes.
struct RecordingPart {
  // The "# key: value" lines of `stream --csv` that describe the recording, its start included.
  std::vector<std::string> description;
  Units units = Units::Counts();
  std::uint64_t epoch = 0;        // of the controller's records it takes
  std::uint64_t firstRecord = 0;  // the number of the first of them
};

// A recording of one controller's whole run to a file on the host. It reads the records from
// the controller's history on a thread of its own, a few times a second, and writes them as
// they came, with event lines (a bias, a setting changed, an operation, the device gone) in
// their place among them. A disk that stalls holds up only this thread; should the history be
// overwritten meanwhile, the file says how many records it lost. When the records change units
// (another tool frame, say), the file ends and the recording goes on in the next one, with a
// header of its own: no value is ever written under a unit it is not in.
//
// The times are seconds since `origin` on the dashboard's clock, the instant the recording
// was asked for: recordings started together share it.
class Recorder {
 public:
  // The records of the controller from a number on, as the station holds them.
  using Reader = std::function<RecordBatch(std::uint64_t from, std::size_t limit)>;

  // Creates `folder/stem.csv` (or `.jsonl`; `stem-2`... when the name is taken) and writes its
  // header. Throws automation::Error when the file cannot be made. `changed` is called whenever
  // what Describe shows has changed.
  Recorder(std::string folder, std::string stem, RecordFormat format, double origin,
           RecordingPart part, Reader reader, std::function<void()> changed);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // An event at host time `time`, before the record numbered `beforeRecord`.
  void Event(double time, std::uint64_t beforeRecord, const std::string& text);
  // Writes every record held up to now; called while no new ones come (the stream stopped).
  void CatchUp();
  // The current file ends, saying `why`, and the recording goes on in the next one.
  void NextPart(RecordingPart part, const std::string& why);
  // Writes what is left, ends the file with `why` and closes it. Later calls do nothing.
  void Stop(const std::string& why);

  // {"state": "recording"|"stopped"|"failed", "format", "file", "files", "bytes", "records",
  //  "lost", "message"}.
  Json Describe() const;
  bool Recording() const;

 private:
  struct PendingEvent {
    double time;
    std::uint64_t beforeRecord;
    std::string text;
  };

  void Loop();
  // A new file for part `partNumber`, under a name not taken yet.
  std::pair<std::FILE*, std::string> CreateFile(int partNumber) const;
  void BeginPartLocked(std::FILE* file, std::string path);
  void WriteNewLocked();
  void WriteEventsLocked(std::uint64_t upTo);
  void LineLocked(const std::string& text);
  void FlushLocked();
  void CloseLocked(const std::string& endLine);
  void FailLocked(const std::string& why);
  void PublishLocked();
  std::string Time(double hostTime) const;
  double Seconds(double hostTime) const;

  const std::string folder_;
  const std::string stem_;
  const RecordFormat format_;
  const double origin_;
  const Reader reader_;
  const std::function<void()> changed_;

  std::mutex mutex_;  // the file and everything below; held while the history is read
  std::condition_variable wake_;
  RecordingPart part_;
  int partNumber_ = 1;
  std::FILE* file_ = nullptr;
  std::string path_;
  std::vector<std::string> files_;
  std::uint64_t cursor_ = 0;
  std::uint64_t bytes_ = 0;
  std::uint64_t records_ = 0;
  std::uint64_t lost_ = 0;
  std::deque<PendingEvent> events_;
  bool stop_ = false;
  bool ended_ = false;
  std::string failure_;

  // What Describe shows, copied at the end of every round: a station that describes itself
  // under its own lock never waits for this thread's file.
  mutable std::mutex shownMutex_;
  Json shown_;
  bool recording_ = true;

  std::thread thread_;
};

}  // namespace brellix::cli::dashboard
