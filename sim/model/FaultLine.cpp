// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "FaultLine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "ModelCore.h"
#include "brellix/WireBytes.h"

namespace brellix::sim {
namespace {

// The longest line the host is compared by; longer ones begin no phase.
constexpr std::size_t kMaxHostLine = 256;
// What a flooded line holds for a host that does not read: a driver's buffer, no more.
constexpr double kFloodBacklog = 4096.0;

bool IsLineBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void FaultLine::Set(const LineFault& fault) {
  fault_ = fault;
  afterUpper_ = UpperText(fault.after);
  seen_ = 0;
  hostLine_.clear();
  held_.clear();
  phaseBytes_ = 0;
  stage_ = fault.after.empty() ? Stage::kCounting : Stage::kWaiting;
  // A line silent from its first byte on lets nothing through from now on, not even the
  // host's bytes (a controller switched off).
  if (fault.after.empty() && fault.at == 0 && fault.kind == FaultKind::kSilence) {
    stage_ = Stage::kActive;
  }
}

void FaultLine::Clear() {
  fault_.reset();
  stage_ = Stage::kSpent;
  // A line held back while lines were lost reaches the controller now.
  if (!held_.empty()) source_.Receive(std::exchange(held_, {}), now_);
}

void FaultLine::ReceiveLosingLines(std::string_view bytes, double now) {
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (c != wire::kCr && c != wire::kLf && (b < 0x20 || b >= 0x7F)) {
      held_.push_back(c);
      source_.Receive(std::exchange(held_, {}), now);
      continue;
    }
    held_.push_back(c);
    if (c != wire::kCr) continue;
    std::string line;
    for (char k : held_) {
      if (k != wire::kCr && k != wire::kLf) line.push_back(k);
    }
    if (line == fault_->after && ++seen_ >= fault_->occurrence) {
      stage_ = Stage::kActive;
      held_.clear();
      continue;
    }
    source_.Receive(std::exchange(held_, {}), now);
  }
}

bool FaultLine::Cut() const {
  return stage_ == Stage::kActive &&
         (fault_->kind == FaultKind::kSilence || fault_->kind == FaultKind::kGone);
}

bool FaultLine::Gone() const {
  return stage_ == Stage::kActive && fault_->kind == FaultKind::kGone;
}

bool FaultLine::LineBeginsPhase() const {
  if (fault_->phase != FaultPhase::kLineStarting) return hostLine_ == fault_->after;
  std::string_view line = hostLine_;
  while (!line.empty() && IsLineBlank(line.front())) line.remove_prefix(1);
  return UpperText(line).starts_with(afterUpper_);
}

bool FaultLine::BeginsPhase(char c) {
  bool complete = false;
  if (afterUpper_ == "^T" || afterUpper_ == "^W") {
    complete = c == (afterUpper_ == "^T" ? wire::kCtrlT : wire::kCtrlW);
  } else if (c == wire::kCr) {
    complete = LineBeginsPhase();
    hostLine_.clear();
  } else if (c != wire::kLf) {
    if (hostLine_.size() < kMaxHostLine) hostLine_.push_back(c);
  }
  return complete && ++seen_ == fault_->occurrence;
}

void FaultLine::Receive(std::string_view bytes, double now) {
  now_ = std::max(now_, now);
  if (fault_ && fault_->kind == FaultKind::kLoseLine) {
    ReceiveLosingLines(bytes, now);
    return;
  }
  while (!bytes.empty()) {
    if (Cut()) return;  // nothing reaches a controller that is off or gone
    if (stage_ != Stage::kWaiting) {
      source_.Receive(bytes, now);
      return;
    }
    std::size_t n = 0;
    bool begins = false;
    while (n < bytes.size() && !begins) begins = BeginsPhase(bytes[n++]);
    source_.Receive(bytes.substr(0, n), now);
    bytes.remove_prefix(n);
    if (begins) {
      // The echo of what began the phase, and anything older, is not the phase's answer.
      std::vector<std::size_t> ends;
      const std::size_t base = carry_.size();
      carry_ += source_.TakeOutput(now, &ends);
      for (std::size_t end : ends) carryEnds_.push_back(base + end);
      stage_ = Stage::kCounting;
      phaseBytes_ = 0;
    }
  }
}

void FaultLine::Fault(std::string_view fresh, std::string& out) {
  for (char c : fresh) {
    if (stage_ != Stage::kCounting) {
      // Silence and a vanished device take everything; the other faults have struck.
      if (!Cut()) out.push_back(c);
      continue;
    }
    const std::uint64_t i = phaseBytes_++;
    switch (fault_->kind) {
      case FaultKind::kSilence:
      case FaultKind::kGone:
        if (i >= fault_->at) {
          stage_ = Stage::kActive;
          continue;
        }
        break;
      case FaultKind::kDropByte:
        if (i == fault_->at) {
          stage_ = Stage::kSpent;
          continue;
        }
        break;
      case FaultKind::kChangeByte:
        if (i == fault_->at) {
          c = static_cast<char>(c ^ 0x01);
          stage_ = Stage::kSpent;
        }
        break;
      case FaultKind::kNakForAck:
        if (i >= fault_->at && c == wire::kAck) {
          c = wire::kNak;
          stage_ = Stage::kSpent;
        }
        break;
      case FaultKind::kMonitorFlood:
      case FaultKind::kLoseLine:
      case FaultKind::kWrongByte:
        // Flooded between outputs, not inside them; lines lost on their way in; a wrong byte
        // is the download's, never the line's.
        break;
    }
    out.push_back(c);
  }
}

void FaultLine::Flood(std::string_view fresh, const std::vector<std::size_t>& ends,
                      std::string& out, std::vector<std::size_t>* outEnds, double now) {
  std::size_t begin = 0;
  for (std::size_t end : ends) {
    const std::string_view output = fresh.substr(begin, end - begin);
    begin = end;
    if (stage_ == Stage::kCounting && phaseBytes_ + output.size() > fault_->at) {
      // The first report comes before the output that holds byte `at`, as if the controller
      // had reported instead of answering; the rest follow at the line's rate.
      stage_ = Stage::kActive;
      report_ = core_.MonitorReport(0, "Monitor condition 0: fz>400");
      out += report_;
      if (outEnds) outEnds->push_back(out.size());
      floodStart_ = now;
      floodSent_ = static_cast<double>(report_.size());
    }
    phaseBytes_ += output.size();
    out += output;
    if (outEnds) outEnds->push_back(out.size());
    if (stage_ == Stage::kActive) FloodDue(out, outEnds, now);
  }
  if (stage_ == Stage::kActive) FloodDue(out, outEnds, now);
}

void FaultLine::FloodDue(std::string& out, std::vector<std::size_t>* outEnds, double now) {
  const double due = (now - floodStart_) * core_.LineBytesPerSecond();
  floodSent_ = std::max(floodSent_, due - kFloodBacklog);
  const auto size = static_cast<double>(report_.size());
  while (floodSent_ + size <= due) {
    out += report_;
    if (outEnds) outEnds->push_back(out.size());
    floodSent_ += size;
  }
}

std::string FaultLine::TakeOutput(double now, std::vector<std::size_t>* ends) {
  now_ = std::max(now_, now);
  std::string out = std::exchange(carry_, {});
  if (ends) ends->insert(ends->end(), carryEnds_.begin(), carryEnds_.end());
  carryEnds_.clear();
  std::vector<std::size_t> freshEnds;
  const std::string fresh = source_.TakeOutput(now, &freshEnds);
  if (!fault_ || stage_ == Stage::kWaiting || stage_ == Stage::kSpent ||
      fault_->kind == FaultKind::kLoseLine) {
    if (ends) {
      for (std::size_t end : freshEnds) ends->push_back(out.size() + end);
    }
    return out + fresh;
  }
  if (fault_->kind == FaultKind::kMonitorFlood) {
    Flood(fresh, freshEnds, out, ends, now);
    return out;
  }
  std::size_t begin = 0;
  for (std::size_t end : freshEnds) {
    Fault(std::string_view(fresh).substr(begin, end - begin), out);
    begin = end;
    if (ends) ends->push_back(out.size());
  }
  Fault(std::string_view(fresh).substr(begin), out);
  return out;
}

std::optional<double> FaultLine::NextOutputTime() const {
  if (!carry_.empty()) return now_;
  if (Cut()) return std::nullopt;
  std::optional<double> next = source_.NextOutputTime();
  if (stage_ == Stage::kActive && fault_->kind == FaultKind::kMonitorFlood) {
    const double report = floodStart_ + (floodSent_ + static_cast<double>(report_.size())) /
                                            core_.LineBytesPerSecond();
    next = next ? std::min(*next, report) : report;
  }
  return next;
}

}  // namespace brellix::sim
