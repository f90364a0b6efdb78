// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "TraceFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "CalendarTime.h"
#include "ControlNames.h"
#include "Files.h"
#include "automation/Error.h"

namespace brellix::cli {

TraceFile::TraceFile(const std::string& path) {
  if (path == "-") {
    file_ = stderr;
  } else {
    file_ = OpenFile(path, "w");
    if (file_ == nullptr) {
      throw automation::Error(automation::runtime::kPathFileAccessError,
                              "Cannot write the trace file " + path + ": " + std::strerror(errno));
    }
    ownsFile_ = true;
    path_ = path;
  }
  std::time_t now = std::time(nullptr);
  char stamp[32] = "";
  if (const std::optional<std::tm> utc = UtcTimeOf(now)) {
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &*utc);
  }
  bool written = std::fprintf(file_, "# brellix trace, started %s; seconds since the first line\n",
                              stamp) > 0 &&
                 std::fflush(file_) == 0;
  if (!written) {
    int error = errno;
    if (ownsFile_) std::fclose(file_);
    throw WriteFailed(error);
  }
}

TraceFile::~TraceFile() {
  try {
    Flush();
  } catch (...) {
    // The failure was reported when it happened, or the run is ending for another reason.
  }
  if (ownsFile_) std::fclose(file_);
}

automation::Error TraceFile::WriteFailed(int error) const {
  return automation::Error(automation::runtime::kDeviceIoError,
                           "Writing the trace " +
                               (path_.empty() ? std::string("to standard error") : path_) +
                               " failed: " + std::strerror(error));
}

void TraceFile::Line(double time, const char* direction, const std::string& text) {
  if (failed_) return;
  if (!started_) {
    start_ = time;
    started_ = true;
  }
  // Flushed line by line: a trace is most wanted when the program does not end well.
  if (std::fprintf(file_, "%12.6f %s %s\n", time - start_, direction, text.c_str()) > 0 &&
      std::fflush(file_) == 0) {
    return;
  }
  // The command ends with the reason, once; its tidying up runs untraced.
  failed_ = true;
  throw WriteFailed(errno);
}

void TraceFile::Flush() {
  if (pending_.empty()) return;
  Line(pendingTime_, pendingDirection_ == TraceDirection::kSent ? "->" : "<-",
       ShowControls(pending_));
  pending_.clear();
}

void TraceFile::Traffic(TraceDirection direction, double time, std::string_view bytes) {
  if (!pending_.empty() && (direction != pendingDirection_ || time - lastTime_ > kPauseSeconds)) {
    Flush();
  }
  if (pending_.empty()) {
    pendingDirection_ = direction;
    pendingTime_ = time;
  }
  lastTime_ = time;
  // Split after each line feed and prompt, so a reply reads line by line.
  for (char c : bytes) {
    pending_ += c;
    if (c == '\n' || c == '>') {
      Flush();
      pendingDirection_ = direction;
      pendingTime_ = time;
    }
  }
}

void TraceFile::Event(double time, std::string_view text) {
  Flush();
  Line(time, "--", std::string(text));
}

}  // namespace brellix::cli
