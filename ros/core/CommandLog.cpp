// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "CommandLog.h"

#include <cerrno>
#include <cstring>

#include "NodeSettings.h"

namespace brellix::node {
namespace {

// Control characters by name, so a log line shows what went out: "QS<CR>".
std::string Shown(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "<CR>";
    } else if (c == '\n') {
      out += "<LF>";
    } else if (c < 32 || c >= 127) {
      char code[8];
      std::snprintf(code, sizeof code, "<%02X>", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

CommandLog::CommandLog(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {
  if (file_ == nullptr) {
    throw SettingError("~command_log: cannot write " + path + ": " + std::strerror(errno));
  }
}

CommandLog::~CommandLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void CommandLog::Traffic(TraceDirection direction, double time, std::string_view bytes) {
  if (direction == TraceDirection::kSent) Line(time, "->", Shown(bytes));
}

void CommandLog::Event(double time, std::string_view text) {
  Line(time, "--", std::string(text));
}

void CommandLog::Line(double time, const char* direction, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ == nullptr) return;
  if (!started_) {
    start_ = time;
    started_ = true;
  }
  // Line by line: the log is most wanted when the node does not end well. A log that cannot be
  // written any more is given up rather than ending the stream.
  if (std::fprintf(file_, "%12.6f %s %s\n", time - start_, direction, text.c_str()) < 0 ||
      std::fflush(file_) != 0) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

}  // namespace brellix::node
