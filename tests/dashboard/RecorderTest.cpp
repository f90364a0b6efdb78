// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The recorder against a history of its own: every record once and in order, events in their
// place among them, records the history lost said as lost, a change of units continued in a
// file of its own, and the end of the file written however the recording ends.
#include <gtest/gtest.h>

#include <mutex>

#include "Output.h"
#include "TempFolder.h"
#include "automation/Error.h"
#include "dashboard/Recorder.h"
#include "dashboard/Ring.h"

namespace brellix::cli::dashboard {
namespace {

using calvex::testing::ReadText;
using calvex::testing::TempFolder;
using calvex::testing::WriteText;

// A controller's history as a station keeps it: records stamped at 0.01 s steps.
class History {
 public:
  // The capacity sets how far a recorder may fall behind before Push overwrites records it has not
  // read.
  explicit History(std::size_t capacity) : ring_(capacity) {}

  // Records with FX = 1, 2, 3, ... in counts.
  void Push(int count) {
    // One lock covers the whole batch, so a reader sees all `count` records or none of them. The
    // test of lost records depends on this: its ten arrive at once, and exactly six are gone.
    std::lock_guard lock(mutex_);
    for (int i = 0; i < count; ++i) {
      StampedSample stamped;
      // Time and FX both follow from the record's number: number 0 is stamped 10.00 with FX 1,
      // number 2 is stamped 10.02 with FX 3. An expected row can thus be worked out from the
      // number alone.
      stamped.time = 10.0 + 0.01 * static_cast<double>(ring_.Next());
      stamped.sample.counts[0] = static_cast<std::int32_t>(ring_.Next() + 1);
      ring_.Push(stamped);
    }
  }
  void NewUnits() {
    std::lock_guard lock(mutex_);
    // Clearing drops the records but keeps the numbering, so the next record continues the
    // sequence. The epoch changes under the same lock, so a reader never gets old records marked
    // with the new epoch.
    ring_.Clear();
    ++epoch_;
  }
  std::uint64_t Next() const {
    std::lock_guard lock(mutex_);
    return ring_.Next();
  }
  std::uint64_t Epoch() const {
    std::lock_guard lock(mutex_);
    return epoch_;
  }
  // The returned function keeps a pointer to this history, so the history must outlive the
  // recorder. The tests declare it first for that reason.
  Recorder::Reader Reader() {
    return [this](std::uint64_t from, std::size_t limit) {
      std::lock_guard lock(mutex_);
      RecordBatch batch;
      batch.epoch = epoch_;
      // When records were overwritten, the batch starts later than was asked. Asked from 0 with 6
      // the oldest held, `first` is 6, and the difference is the number lost.
      batch.first = std::max(from, ring_.First());
      batch.records = ring_.From(from, limit);
      return batch;
    };
  }

 private:
  mutable std::mutex mutex_;
  Ring<StampedSample> ring_;
  std::uint64_t epoch_ = 1;
};

// Takes the epoch and the next number at the moment of the call, so records already in the history
// stay out of the part. For a change of units it must be called after NewUnits, or it would carry
// the old epoch.
RecordingPart Part(const History& history, const std::string& title) {
  RecordingPart part;
  part.description = {"# " + title, "# start: 2026-01-31T10:00:00.000+01:00"};
  part.units = Units::Counts();
  part.epoch = history.Epoch();
  part.firstRecord = history.Next();
  return part;
}

// The lines of a file, without the description and the column names.
std::vector<std::string> Body(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    // A last line without a newline gives npos: substr then takes the rest, and `start` moves to
    // the end of the text to finish the loop.
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    // rfind with position 0 tests for a prefix. Event, stopped and continued lines also begin with
    // "# " but belong to the body, so they are kept.
    const bool description = line.rfind("# ", 0) == 0 && line.rfind("# event:", 0) != 0 &&
                             line.rfind("# stopped:", 0) != 0 && line.rfind("# continued:", 0) != 0;
    if (!description && line.rfind("time,", 0) != 0) lines.push_back(line);
  }
  return lines;
}

// Row(0.02, 3) gives "0.020000,0,3,0,0,0,0,0": the time since the recording's start, status 0, FX,
// and five untouched channels.
std::string Row(double time, int fx) {
  return Fixed(time, 6) + ",0," + std::to_string(fx) + ",0,0,0,0,0";
}

TEST(RecorderTest, EveryRecordOnceWithTheEventsInTheirPlace) {
  TempFolder folder;
  History history(100);
  history.Push(2);  // before the recording: not in it
  // The callback shares ownership of the counter, so it stays valid for as long as the recorder
  // holds the callback.
  auto changed = std::make_shared<int>(0);
  Recorder recorder(folder.path.string(), "run", RecordFormat::kCsv, 10.0, Part(history, "a run"),
                    history.Reader(), [changed] { ++*changed; });
  history.Push(3);
  // The record number places an event, not the moment of writing. Two records came before the
  // recording and three after its start, so Next is 5 and the event goes ahead of record 5, which
  // is Row(0.05, 6).
  recorder.Event(10.05, history.Next(), "bias: done");
  history.Push(2);
  recorder.CatchUp();
  recorder.Event(10.08, history.Next(), "pause: done");
  recorder.Stop("stopped from the test");
  recorder.Stop("a second stop changes nothing");
  const std::string text = ReadText(folder.File("run.csv"));
  EXPECT_EQ(text.rfind("# a run\n# start: 2026-01-31T10:00:00.000+01:00\n"
                       "time,status,fx,fy,fz,tx,ty,tz\n",
                       0),
            0u)
      << text;
  // Numbers 2 to 6 are expected, five records, with times counted from the start at 10.0. The
  // single stopped line shows that the second Stop added nothing.
  EXPECT_EQ(Body(text), (std::vector<std::string>{Row(0.02, 3), Row(0.03, 4), Row(0.04, 5),
                                                  "# event: 0.050000 bias: done", Row(0.05, 6),
                                                  Row(0.06, 7), "# event: 0.080000 pause: done",
                                                  "# stopped: stopped from the test; 5 records"}));
  const std::string shown = recorder.Describe().Dump();
  EXPECT_NE(shown.find("\"state\":\"stopped\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("\"records\":5"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\"bytes\":" + std::to_string(text.size())), std::string::npos) << shown;
  EXPECT_FALSE(recorder.Recording());
  EXPECT_GE(*changed, 1) << "the page is told of what changed";
}

TEST(RecorderTest, RecordsTheHistoryLostAreSaidToBeLost) {
  TempFolder folder;
  History history(4);
  Recorder recorder(folder.path.string(), "run", RecordFormat::kCsv, 10.0, Part(history, "a run"),
                    history.Reader(), {});
  // Ten come while the disk stalls, and the history keeps the last four of them.
  history.Push(10);
  // Stop writes what is still unread before it ends the file. Numbers 6 to 9 are left of 0 to 9,
  // so six are reported lost, at the time of the first survivor, 0.06.
  recorder.Stop("stopped");
  EXPECT_EQ(Body(ReadText(folder.File("run.csv"))),
            (std::vector<std::string>{
                "# event: 0.060000 6 records lost: the recording fell behind the history the "
                "dashboard keeps",
                Row(0.06, 7), Row(0.07, 8), Row(0.08, 9), Row(0.09, 10),
                "# stopped: stopped; 4 records"}));
  EXPECT_NE(recorder.Describe().Dump().find("\"lost\":6"), std::string::npos);
}

TEST(RecorderTest, OtherUnitsGoOnInANewFile) {
  TempFolder folder;
  History history(100);
  Recorder recorder(folder.path.string(), "run", RecordFormat::kCsv, 10.0,
                    Part(history, "in counts"), history.Reader(), {});
  history.Push(2);
  // As the station does: the old records reach the file before the history forgets them.
  recorder.CatchUp();
  history.NewUnits();
  // Part is evaluated after NewUnits, so it carries epoch 2 and first record 2; the new file
  // therefore opens with Row(0.02, 3).
  recorder.NextPart(Part(history, "in other units"), "the records are in newtons from here on");
  history.Push(1);
  recorder.Stop("stopped");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"run-part2.csv", "run.csv"}));
  const std::string second = folder.File("run-part2.csv");
  EXPECT_EQ(Body(ReadText(folder.File("run.csv"))),
            (std::vector<std::string>{Row(0.0, 1), Row(0.01, 2),
                                      "# continued: the records are in newtons from here on; the "
                                      "recording goes on in " +
                                          second}));
  const std::string text = ReadText(second);
  EXPECT_EQ(text.rfind("# in other units\n", 0), 0u) << text;
  // The count covers the whole recording: two records in the first file and one in this.
  EXPECT_EQ(Body(text), (std::vector<std::string>{Row(0.02, 3), "# stopped: stopped; 3 records"}));
  const std::string shown = recorder.Describe().Dump();
  // Once a part has followed, the description names the newest file.
  EXPECT_NE(shown.find("\"file\":\"" + second + "\""), std::string::npos) << shown;
}

TEST(RecorderTest, JsonLinesCarryTheSameAsTheirFirstObject) {
  TempFolder folder;
  History history(100);
  // In JSON Lines the first description line becomes the title without its leading "# ", while the
  // "#" inside it stays. Later "# key: value" lines become members of the same object.
  RecordingPart part = Part(history, "brellix 1.0 stream; the lines that start with # describe");
  part.description.push_back("# port: /dev/ttyUSB0");
  Recorder recorder(folder.path.string(), "run", RecordFormat::kJsonLines, 10.0, part,
                    history.Reader(), {});
  history.Push(1);
  // Next is 1 here, so the event lands between records 0 and 1; its time is 10.005 - 10.0 = 0.005.
  recorder.Event(10.005, history.Next(), "bias: done");
  history.Push(1);
  recorder.Stop("the dashboard stopped");
  EXPECT_EQ(
      Body(ReadText(folder.File("run.jsonl"))),
      (std::vector<std::string>{
          "{\"recording\":{\"title\":\"brellix 1.0 stream; the lines that start with # "
          "describe\",\"start\":\"2026-01-31T10:00:00.000+01:00\",\"port\":\"/dev/ttyUSB0\","
          "\"record_units\":{\"units\":\"counts\"}}}",
          "{\"time\":0.0,\"status\":0,\"fx\":1,\"fy\":0,\"fz\":0,\"tx\":0,\"ty\":0,\"tz\":0}",
          "{\"time\":0.005,\"event\":\"bias: done\"}",
          "{\"time\":0.01,\"status\":0,\"fx\":2,\"fy\":0,\"fz\":0,\"tx\":0,\"ty\":0,\"tz\":0}",
          "{\"stopped\":\"the dashboard stopped\",\"records\":2}"}));
}

TEST(RecorderTest, ATakenNameIsNotOverwrittenAndAFolderThatCannotBeWrittenIsSaid) {
  TempFolder folder;
  WriteText(folder.File("run.csv"), "somebody's data\n");
  History history(10);
  {
    // The inner scope destroys the recorder without a Stop, and the destructor must still write
    // the closing line before the file is read below.
    Recorder recorder(folder.path.string(), "run", RecordFormat::kCsv, 0.0, Part(history, "x"),
                      history.Reader(), {});
  }
  EXPECT_EQ(ReadText(folder.File("run.csv")), "somebody's data\n");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"run-2.csv", "run.csv"}));
  EXPECT_EQ(Body(ReadText(folder.File("run-2.csv"))),
            (std::vector<std::string>{"# stopped: the recording ended; 0 records"}));
  try {
    // The constructor itself must throw, so a caller learns at once that nothing is being
    // recorded.
    Recorder recorder(folder.File("no-such-folder"), "run", RecordFormat::kCsv, 0.0,
                      Part(history, "x"), history.Reader(), {});
    FAIL() << "a recording began in a folder that is not there";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.Description(), "Cannot write the recording " + folder.File("no-such-folder") +
                                   "/run.csv: No such file or directory");
  }
}

}  // namespace
}  // namespace brellix::cli::dashboard
