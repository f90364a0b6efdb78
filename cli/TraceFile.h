// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdio>
#include <string>

#include "automation/Error.h"
#include "brellix/TraceSink.h"

namespace brellix::cli {

// The --trace file: one line per burst of traffic and per port event, each with the seconds
// since the trace began, the direction ("->" sent, "<-" received, "--" event) and the bytes
// with their control characters by name. "-" writes to standard error.
//
// The library reads replies one character at a time; a line per character would bury the
// conversation, so bytes going the same way are gathered into one line until the direction
// changes, a line feed or the prompt ends a line, or the line pauses for more than 5 ms. Each
// line carries the time of its first byte.
//
// A trace that cannot be written (a full disk) fails the port operation that wrote it with
// error 57 and the system's reason; after that, the trace is left as it is.
class TraceFile : public TraceSink {
 public:
  explicit TraceFile(const std::string& path);
  ~TraceFile() override;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  void Traffic(TraceDirection direction, double time, std::string_view bytes) override;
  void Event(double time, std::string_view text) override;

  static constexpr double kPauseSeconds = 0.005;

 private:
  void Line(double time, const char* direction, const std::string& text);
  void Flush();
  automation::Error WriteFailed(int error) const;

  std::FILE* file_ = nullptr;
  bool ownsFile_ = false;
  std::string path_;  // empty for standard error
  bool failed_ = false;
  bool started_ = false;
  double start_ = 0.0;

  // The line being gathered.
  std::string pending_;
  TraceDirection pendingDirection_ = TraceDirection::kSent;
  double pendingTime_ = 0.0;
  double lastTime_ = 0.0;
};

}  // namespace brellix::cli
