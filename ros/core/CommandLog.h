// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "brellix/TraceSink.h"

namespace brellix::node {

// The ~command_log file: every line the node sends to its controller and every port event
// (open, close, purge), each with the seconds since the log began. A traced port reports to it,
// so the unlock code arrives masked. What the controller sends is left out: at a stream's rate
// it would bury the commands.
class CommandLog : public TraceSink {
 public:
  // Appends to `path`; one that cannot be opened is refused with the reason (SettingError).
  explicit CommandLog(const std::string& path);
  ~CommandLog() override;
  CommandLog(const CommandLog&) = delete;
  CommandLog& operator=(const CommandLog&) = delete;

  void Traffic(TraceDirection direction, double time, std::string_view bytes) override;
  void Event(double time, std::string_view text) override;

 private:
  void Line(double time, const char* direction, const std::string& text);

  std::mutex mutex_;
  std::FILE* file_ = nullptr;
  bool started_ = false;
  double start_ = 0;
};

}  // namespace brellix::node
