// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/Recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "ControlNames.h"
#include "Output.h"
#include "automation/Error.h"

namespace brellix::cli::dashboard {
namespace {

// How often the thread writes what came; the history holds minutes, so this is only how
// fresh the file on the disk is.
constexpr std::chrono::milliseconds kRound{200};
// Records read from the history at once.
constexpr std::size_t kBatch = 4096;
// The stdio buffer of each file: it gathers a round's many short lines into few writes, and
// FlushLocked empties it when the round ends.
constexpr std::size_t kBufferBytes = 64 * 1024;

// A "# key: value" line as a key and its value; a line without a key gives "title".
std::pair<std::string, std::string> KeyAndValue(const std::string& line) {
  std::string text = line.rfind("# ", 0) == 0 ? line.substr(2) : line;
  const std::size_t colon = text.find(": ");
  // A space ahead of the colon means a sentence, not a key: "# port: /dev/ttyUSB0" gives "port"
  // and "/dev/ttyUSB0", while "# Started at: noon" becomes a title as a whole.
  if (colon == std::string::npos || text.find(' ') < colon) return {"title", text};
  return {text.substr(0, colon), text.substr(colon + 2)};
}

}  // namespace

std::optional<RecordFormat> ParseRecordFormat(const std::string& name) {
  if (name == "csv") return RecordFormat::kCsv;
  if (name == "jsonl") return RecordFormat::kJsonLines;
  return std::nullopt;
}

const char* RecordFormatName(RecordFormat format) {
  return format == RecordFormat::kCsv ? "csv" : "jsonl";
}

Recorder::Recorder(std::string folder, std::string stem, RecordFormat format, double origin,
                   RecordingPart part, Reader reader, std::function<void()> changed)
    : folder_(std::move(folder)),
      stem_(std::move(stem)),
      format_(format),
      origin_(origin),
      reader_(std::move(reader)),
      changed_(std::move(changed)),
      part_(std::move(part)) {
  auto [file, path] = CreateFile(partNumber_);  // throws: no thread runs then
  {
    std::lock_guard lock(mutex_);
    BeginPartLocked(file, std::move(path));
    PublishLocked();
  }
  // Started last, once the head of the first file is written and the state published, so the loop
  // finds everything in place.
  thread_ = std::thread([this] { Loop(); });
}

Recorder::~Recorder() {
  Stop("the recording ended");
}

std::string Recorder::Time(double hostTime) const {
  return Fixed(hostTime - origin_, 6);
}

// The same time as a number for JSON lines, rounded to microseconds: with an origin of 100, a host
// time of 112.3456789 gives 12.345679.
double Recorder::Seconds(double hostTime) const {
  return std::round((hostTime - origin_) * 1e6) / 1e6;
}

// Tries up to 100 names until one is free: part 2 of a CSV recording is "<stem>-part2.csv", or
// "<stem>-part2-2.csv" if that exists. Touches no state of the recording, so a failure leaves the
// current file as it was.
std::pair<std::FILE*, std::string> Recorder::CreateFile(int partNumber) const {
  const std::string extension = format_ == RecordFormat::kCsv ? ".csv" : ".jsonl";
  const std::string base = stem_ + (partNumber > 1 ? "-part" + std::to_string(partNumber) : "");
  std::string path;
  int fd = -1;
  for (int n = 1; fd < 0 && n <= 100; ++n) {
    path = folder_ + "/" + base + (n > 1 ? "-" + std::to_string(n) : "") + extension;
    // O_EXCL makes the test for an existing file and its creation one step, so an earlier
    // recording is never overwritten; O_NOFOLLOW refuses a symbolic link as the last part of the
    // path.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    // Only a taken name is worth another try; any other error would meet the next name as well.
    if (fd < 0 && errno != EEXIST) break;
  }
  std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "w");
  if (file == nullptr) {
    // Saved first, because close may change errno.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    throw automation::Error(automation::runtime::kPathFileAccessError,
                            "Cannot write the recording " + path + ": " + std::strerror(error));
  }
  std::setvbuf(file, nullptr, _IOFBF, kBufferBytes);
  std::error_code ignored;
  return {file, std::filesystem::absolute(path, ignored).string()};
}

// Reads part_, which must already be that of the new file. The byte count starts again with each
// file, while records_ and lost_ run on over the whole recording.
void Recorder::BeginPartLocked(std::FILE* file, std::string path) {
  file_ = file;
  path_ = std::move(path);
  files_.push_back(path_);
  bytes_ = 0;
  cursor_ = part_.firstRecord;
  if (format_ == RecordFormat::kCsv) {
    for (const std::string& line : part_.description) LineLocked(line);
    LineLocked(part_.units.CsvHeading());
  } else {
    Json description = Json::MakeObject();
    for (const std::string& line : part_.description) {
      auto [key, value] = KeyAndValue(line);
      description.Set(key, value);
    }
    Json units = Json::MakeObject();
    part_.units.Describe(units);
    description.Set("record_units", units);
    Json head = Json::MakeObject();
    head.Set("recording", description);
    LineLocked(head.Dump());
  }
  FlushLocked();
}

void Recorder::LineLocked(const std::string& text) {
  if (file_ == nullptr) return;
  // These calls mostly fill the buffer, so a full disk may show only later, in FlushLocked or at
  // fclose.
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
      std::fputc('\n', file_) == EOF) {
    FailLocked(std::string("writing ") + path_ + " failed: " + std::strerror(errno));
    return;
  }
  bytes_ += text.size() + 1;
}

void Recorder::FlushLocked() {
  if (file_ != nullptr && std::fflush(file_) != 0) {
    FailLocked(std::string("writing ") + path_ + " failed: " + std::strerror(errno));
  }
}

// Callers build the reason before calling, since fclose may change errno. With ended_ set,
// WriteNewLocked and Event do nothing more.
void Recorder::FailLocked(const std::string& why) {
  failure_ = why;
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  ended_ = true;
}

void Recorder::WriteEventsLocked(std::uint64_t upTo) {
  // Stops at the first event that belongs to a later record, so events must be queued with
  // beforeRecord never falling.
  while (!events_.empty() && events_.front().beforeRecord <= upTo) {
    const PendingEvent& event = events_.front();
    if (format_ == RecordFormat::kCsv) {
      LineLocked("# event: " + Time(event.time) + " " + ShowControls(event.text));
    } else {
      Json line = Json::MakeObject();
      line.Set("time", Seconds(event.time));
      line.Set("event", event.text);
      LineLocked(line.Dump());
    }
    events_.pop_front();
  }
}

// Writes everything the history holds from cursor_ on. The thread, CatchUp, NextPart and Stop all
// come through here under mutex_, and the shared cursor_ keeps a record from being written twice.
void Recorder::WriteNewLocked() {
  if (ended_) return;
  for (;;) {
    RecordBatch batch = reader_(cursor_, kBatch);
    if (batch.epoch != part_.epoch) {
      // The history was cleared for other units without this file being ended first: what it
      // now holds must not be written under this file's units.
      WriteEventsLocked(cursor_);
      break;
    }
    // The history has dropped records not yet written. With cursor_ at 1000 and a batch starting
    // at 1500, 500 are lost; the gap is noted in the file, after the events that came before it.
    if (batch.first > cursor_) {
      const std::uint64_t lost = batch.first - cursor_;
      lost_ += lost;
      WriteEventsLocked(cursor_);
      const std::string text = std::to_string(lost) + " records lost: the recording fell " +
                               "behind the history the dashboard keeps";
      if (format_ == RecordFormat::kCsv) {
        LineLocked(
            "# event: " + (batch.records.empty() ? std::string("-") : Time(batch.records[0].time)) +
            " " + text);
      } else {
        Json line = Json::MakeObject();
        line.Set("event", text);
        line.Set("lost", static_cast<long long>(lost));
        LineLocked(line.Dump());
      }
      // Moving past the gap keeps the next round from counting it again.
      cursor_ = batch.first;
    }
    if (batch.records.empty()) break;
    for (const StampedSample& r : batch.records) {
      // An event with beforeRecord 120 is written when cursor_ reaches 120, directly above that
      // record.
      WriteEventsLocked(cursor_);
      if (format_ == RecordFormat::kCsv) {
        LineLocked(part_.units.CsvRow(r.sample, Time(r.time)));
      } else {
        LineLocked(part_.units.RecordJson(r.sample, Seconds(r.time)).Dump());
      }
      ++cursor_;
      ++records_;
    }
    // A short batch means the history is used up. With 5000 records waiting, the first read brings
    // 4096 and the second 904, which ends the loop.
    if (batch.records.size() < kBatch) break;
  }
  // cursor_ is now the number of the next record to come, so events after the last record are
  // written without waiting for it.
  WriteEventsLocked(cursor_);
  FlushLocked();
}

void Recorder::PublishLocked() {
  Json out = Json::MakeObject();
  const char* state = !failure_.empty() ? "failed" : ended_ ? "stopped" : "recording";
  out.Set("state", state);
  out.Set("format", RecordFormatName(format_));
  out.Set("file", path_);
  Json files = Json::MakeArray();
  for (const std::string& f : files_) files.Push(f);
  out.Set("files", files);
  out.Set("bytes", static_cast<long long>(bytes_));
  out.Set("records", static_cast<long long>(records_));
  out.Set("lost", static_cast<long long>(lost_));
  out.Set("message", failure_);
  {
    // The published copy has its own mutex, so Describe and Recording need not wait while a round
    // writes to the disk.
    std::lock_guard lock(shownMutex_);
    // A round that changed nothing ends here and does not call the callback.
    if (shown_.Dump() == out.Dump()) return;
    shown_ = std::move(out);
    recording_ = !ended_;
  }
  // mutex_ is still held but shownMutex_ is not: the callback may use Describe and Recording, but
  // Event, CatchUp, NextPart and Stop lock mutex_. The first call comes from within the
  // constructor, before its caller has the object.
  if (changed_) changed_();
}

void Recorder::Loop() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // Waiting releases mutex_, which lets the other methods in between rounds; Stop cuts the wait
    // short.
    wake_.wait_for(lock, kRound, [&] { return stop_; });
    WriteNewLocked();
    PublishLocked();
  }
}

// Only queues the text; the next WriteNewLocked puts it in its place among the records.
void Recorder::Event(double time, std::uint64_t beforeRecord, const std::string& text) {
  std::lock_guard lock(mutex_);
  if (!ended_) events_.push_back({time, beforeRecord, text});
}

// Does a round on the calling thread at once instead of leaving it to the next wake-up.
void Recorder::CatchUp() {
  std::lock_guard lock(mutex_);
  WriteNewLocked();
  PublishLocked();
}

void Recorder::CloseLocked(const std::string& endLine) {
  if (file_ == nullptr) return;
  LineLocked(endLine);
  std::FILE* file = file_;
  file_ = nullptr;
  // fclose writes out what is still buffered and can fail too; an earlier failure keeps its
  // message.
  if (std::fclose(file) != 0 && failure_.empty()) {
    failure_ = std::string("closing ") + path_ + " failed: " + std::strerror(errno);
  }
}

void Recorder::NextPart(RecordingPart part, const std::string& why) {
  std::lock_guard lock(mutex_);
  if (ended_) return;
  // The old file's last records have to be written while the history still has the old epoch; once
  // that changes, WriteNewLocked writes no more of them.
  WriteNewLocked();
  std::pair<std::FILE*, std::string> next;
  try {
    // Made before the old file is closed, so that the old one's last line can name its successor,
    // or say that there is none.
    next = CreateFile(partNumber_ + 1);
  } catch (const automation::Error& e) {
    CloseLocked(format_ == RecordFormat::kCsv
                    ? "# stopped: " + why + "; the next file could not be made"
                    : Json(Json::Object{{"stopped", Json(why)}}).Dump());
    FailLocked(ErrorText(e));
    PublishLocked();
    return;
  }
  const std::string text = why + "; the recording goes on in " + next.second;
  CloseLocked(format_ == RecordFormat::kCsv ? "# continued: " + text
                                            : Json(Json::Object{{"continued", Json(text)}}).Dump());
  ++partNumber_;
  part_ = std::move(part);
  BeginPartLocked(next.first, std::move(next.second));
  PublishLocked();
}

// Only the first call does the work; a later one, such as the destructor's, returns at once. The
// lock is released before the join because the thread needs mutex_ to leave its loop.
void Recorder::Stop(const std::string& why) {
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  // Picks up what arrived since the thread's last round. ended_ is set only afterwards, as this
  // call would otherwise write nothing.
  WriteNewLocked();
  const std::string text = why + "; " + std::to_string(records_) + " records";
  CloseLocked(format_ == RecordFormat::kCsv
                  ? "# stopped: " + text
                  : Json(Json::Object{{"stopped", Json(why)},
                                      {"records", Json(static_cast<long long>(records_))}})
                        .Dump());
  ended_ = true;
  PublishLocked();
}

// Gives the state as last published, which may trail the file by up to a round.
Json Recorder::Describe() const {
  std::lock_guard lock(shownMutex_);
  return shown_;
}

bool Recorder::Recording() const {
  std::lock_guard lock(shownMutex_);
  return recording_;
}

}  // namespace brellix::cli::dashboard
