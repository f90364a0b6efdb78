// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "StreamOutput.h"

#include <utility>

namespace brellix::cli {

StreamOutput::StreamOutput(Sink sink, double interval)
    : sink_(std::move(sink)), interval_(interval) {
  block_.reserve(kBlockBytes + 512);
}

void StreamOutput::AddRecord(std::string_view line) {
  Add(line, 1);
}

void StreamOutput::AddLine(std::string_view line) {
  Add(line, 0);
}

void StreamOutput::Add(std::string_view line, long records) {
  if (gone_) return;  // the rest has nowhere to go
  if (since_ < 0) since_ = lastNow_;
  block_.append(line);
  block_.push_back('\n');
  held_ += records;
  if (block_.size() >= kBlockBytes) Flush(lastNow_);
}

void StreamOutput::FlushIfDue(double now) {
  lastNow_ = now;
  if (since_ >= 0 && now - since_ >= interval_) Flush(now);
}

void StreamOutput::Flush(double now) {
  lastNow_ = now;
  if (block_.empty() || gone_) return;
  // A failed write (a full disk) raises from the sink and keeps the block: nothing is counted
  // as written that was not.
  if (sink_(block_)) {
    written_ += held_;
  } else {
    gone_ = true;
  }
  block_.clear();
  held_ = 0;
  since_ = -1;
}

double StreamOutput::SecondsUntilDue(double now, double longest) const {
  if (since_ < 0) return longest;
  const double left = since_ + interval_ - now;
  return left < 0 ? 0 : (left < longest ? left : longest);
}

}  // namespace brellix::cli
