// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "LineDelivery.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace brellix::sim {
namespace {

// A full-speed USB adapter's packet: 64 bytes, two of them its own status.
constexpr std::size_t kPacketBytes = 62;
// Times a clock reached by pausing to them may miss by a rounding step.
constexpr double kSameTime = 1e-9;

std::optional<double> Milliseconds(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!(value > 0) || value > 10000) return std::nullopt;
  return value / 1000.0;
}

std::string MillisecondsText(double seconds) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, seconds * 1000.0);
  return ec == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace

std::optional<LineModel> ParseLineModel(std::string_view text) {
  if (text == "whole") return LineModel{};
  if (text == "uart") return LineModel{LineModel::Kind::kUart, 0.0};
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view name = text.substr(0, colon);
  const std::optional<double> interval = Milliseconds(text.substr(colon + 1));
  if (!interval) return std::nullopt;
  if (name == "usb") return LineModel{LineModel::Kind::kUsb, *interval};
  if (name == "slow") return LineModel{LineModel::Kind::kSlow, *interval};
  return std::nullopt;
}

std::string LineModelName(const LineModel& line) {
  switch (line.kind) {
    case LineModel::Kind::kWhole:
      return "whole";
    case LineModel::Kind::kUart:
      return "uart";
    case LineModel::Kind::kUsb:
      return "usb:" + MillisecondsText(line.interval);
    case LineModel::Kind::kSlow:
      return "slow:" + MillisecondsText(line.interval);
  }
  return "whole";
}

LineDelivery::LineDelivery(LineModel model, double bytesPerSecond)
    : model_(model),
      byteTime_(model.kind == LineModel::Kind::kSlow ? model.interval : 1.0 / bytesPerSecond) {}

void LineDelivery::Put(std::string_view bytes, double now) {
  double at = std::max(now, lastDone_);
  for (char c : bytes) {
    at += byteTime_;
    bytes_.push_back(c);
    done_.push_back(at);
  }
  lastDone_ = at;
}

double LineDelivery::PacketTime(std::size_t* count) const {
  // The adapter sends what it holds when its latency timer runs out, or at once when its packet
  // is full; the timer's ticks are taken from the start of the clock.
  const double first = done_[head_];
  const double tick = std::ceil((first - kSameTime) / model_.interval) * model_.interval;
  const std::size_t full = head_ + kPacketBytes - 1;
  const double sent = full < bytes_.size() ? std::min(tick, done_[full]) : tick;
  std::size_t n = 0;
  while (head_ + n < bytes_.size() && n < kPacketBytes && done_[head_ + n] <= sent + kSameTime) {
    ++n;
  }
  if (count) *count = n;
  return sent;
}

std::string LineDelivery::Take(double now) {
  std::string out;
  while (!Empty()) {
    std::size_t n = 1;
    const double at = model_.kind == LineModel::Kind::kUsb ? PacketTime(&n) : done_[head_];
    if (at > now + kSameTime) break;
    out.append(bytes_, head_, n);
    head_ += n;
  }
  DropTaken();
  return out;
}

std::optional<double> LineDelivery::NextArrival() const {
  if (Empty()) return std::nullopt;
  return model_.kind == LineModel::Kind::kUsb ? PacketTime(nullptr) : done_[head_];
}

void LineDelivery::DropTaken() {
  // What has reached the host goes once it is half of what is held, so that a long stream does
  // not move its bytes once for every packet.
  if (head_ == 0 || head_ * 2 < bytes_.size()) return;
  bytes_.erase(0, head_);
  done_.erase(done_.begin(), done_.begin() + static_cast<std::ptrdiff_t>(head_));
  head_ = 0;
}

}  // namespace brellix::sim
