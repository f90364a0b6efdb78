// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace brellix::cli {

// The lines of a stream on their way to standard output or a CSV file, written in blocks
// instead of one write for every record: a block goes once `interval` seconds have passed since
// the last one went, once it has grown to a size worth a write, and at the end (Flush, which
// the stream calls however it ends: its count, Ctrl-C, a controller that failed). A reader
// behind a pipe sees the records within the interval; nothing taken is left unwritten.
class StreamOutput {
 public:
  // Writes a block; false when the output has gone (a reader that closed its pipe).
  using Sink = std::function<bool(const std::string& block)>;

  StreamOutput(Sink sink, double interval);

  // A line, without its line end; a record counts toward RecordsWritten once its block went.
  void AddRecord(std::string_view line);
  void AddLine(std::string_view line);

  // Writes what is held when it is due at `now` (seconds on the stream's clock).
  void FlushIfDue(double now);
  // Writes what is held.
  void Flush(double now);
  // How long from `now` until what is held is due; `longest` when nothing is held.
  double SecondsUntilDue(double now, double longest) const;

  bool Gone() const { return gone_; }
  long RecordsWritten() const { return written_; }

 private:
  // What a block may hold before it is written whatever the time.
  static constexpr std::size_t kBlockBytes = 64 * 1024;

  void Add(std::string_view line, long records);

  Sink sink_;
  double interval_;
  std::string block_;
  long held_ = 0;      // records in the block
  long written_ = 0;   // records whose block went
  double since_ = -1;  // when the oldest line held was added; -1 while nothing is held
  double lastNow_ = 0;
  bool gone_ = false;
};

}  // namespace brellix::cli
