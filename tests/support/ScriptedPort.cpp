// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "ScriptedPort.h"

#include <algorithm>

namespace brellix::testing {

// Plays the far end of a serial line from a script, on virtual time. Replies are held in
// deliveries_ in order of time, and Deliver moves those that are due into input_, where the
// reading calls find them. Each write passes through Written, which records it and then releases
// the replies that were waiting for it. A read that lacks bytes moves the clock to the next
// delivery or its deadline instead of really waiting. Opening, closing and configuring are logged
// in calls_.
ScriptedPort::ScriptedPort(std::shared_ptr<VirtualClock> clock) : clock_(std::move(clock)) {}

ScriptedPort& ScriptedPort::Reply(std::string bytes, double delay) {
  DeliverAt(clock_->Now() + delay, std::move(bytes));
  return *this;
}

void ScriptedPort::DeliverAt(double time, std::string bytes) {
  Delivery d{time, std::move(bytes)};
  // upper_bound puts a delivery after those with the same time, so equal times keep the order of
  // the calls. With A at 1.0 and B at 2.0, a new C at 1.0 goes between them.
  auto at = std::upper_bound(deliveries_.begin(), deliveries_.end(), d.time,
                             [](double t, const Delivery& x) { return t < x.time; });
  deliveries_.insert(at, std::move(d));
}

// Writes count from 1, and 0 means no write at all, with the delay running from now. The release
// is tried at once because the write may already have happened.
ScriptedPort& ScriptedPort::AfterWrite(std::size_t write, std::string bytes, double delay) {
  paced_.push_back({write, std::move(bytes), delay});
  ReleasePaced();
  return *this;
}

// Only the front entry is looked at, so one that waits for write 3 holds back those queued behind
// it. The delay runs from the write itself: write 2 at 100.5 with a delay of 0.25 is due at
// 100.75, however late the entry is released.
void ScriptedPort::ReleasePaced() {
  while (!paced_.empty() && paced_.front().write <= writes_.size()) {
    Paced p = std::move(paced_.front());
    paced_.pop_front();
    const double from = p.write == 0 ? clock_->Now() : writes_[p.write - 1].time;
    DeliverAt(from + p.delay, std::move(p.bytes));
  }
}

ScriptedPort& ScriptedPort::On(std::string trigger, std::string bytes, double delay) {
  triggers_.push_back({std::move(trigger), std::move(bytes), delay, {}});
  return *this;
}

std::string ScriptedPort::Written() const {
  std::string all;
  for (const auto& w : writes_) all += w.bytes;
  return all;
}

// Replies still waiting for a write or a trigger are not included.
std::string ScriptedPort::Unread() const {
  std::string rest = input_.str();
  for (const auto& d : deliveries_) rest += d.bytes;
  return rest;
}

void ScriptedPort::Written(const std::string& bytes) {
  // The write must be stored before ReleasePaced, which compares against the number of writes and
  // uses their times.
  writes_.push_back({clock_->Now(), bytes});
  ReleasePaced();
  sinceTrigger_ += bytes;
  // Triggers fire strictly in order, and one write can fire several. Text that has not matched is
  // kept, so "S" and then "B\r" still fire "SB\r"; matched text is erased so that it cannot fire
  // the next trigger as well.
  while (!triggers_.empty()) {
    std::size_t at = sinceTrigger_.find(triggers_.front().text);
    if (at == std::string::npos) break;
    sinceTrigger_.erase(0, at + triggers_.front().text.size());
    Trigger t = std::move(triggers_.front());
    triggers_.pop_front();
    if (!t.flood.empty()) {
      // The bytes go straight in, so that the flood comes after them.
      Deliver();
      input_ += t.bytes;
      flood_ = std::move(t.flood);
      continue;
    }
    Reply(std::move(t.bytes), t.delay);
  }
}

ScriptedPort& ScriptedPort::FloodOn(std::string trigger, std::string bytes, std::string pattern) {
  triggers_.push_back({std::move(trigger), std::move(bytes), 0.0, std::move(pattern)});
  return *this;
}

ScriptedPort& ScriptedPort::Flood(std::string pattern) {
  flood_ = std::move(pattern);
  return *this;
}

void ScriptedPort::Deliver(std::size_t wanted) {
  while (!deliveries_.empty() && deliveries_.front().time <= clock_->Now()) {
    input_ += deliveries_.front().bytes;
    deliveries_.pop_front();
  }
  // A flood keeps a little more waiting than was asked for, as a line that never pauses.
  constexpr std::size_t kFloodWaiting = 64;
  // The pattern goes in whole, so the level may be overshot: five bytes at a time fill an empty
  // input to 65.
  while (!flood_.empty() && input_.size() < std::max(wanted, kFloodWaiting)) {
    input_ += flood_;
    flooded_ += flood_.size();
  }
}

std::int32_t ScriptedPort::Open(const std::string& name, const std::string& options) {
  calls_.push_back("Open(" + name + "," + options + ")");
  return openResult_;
}

void ScriptedPort::Close() {
  calls_.push_back("Close()");
}

void ScriptedPort::PrepareOpen(std::int32_t value) {
  calls_.push_back("PrepareOpen(" + std::to_string(value) + ")");
}

void ScriptedPort::SetBufferSizes(std::int32_t input, std::int32_t output) {
  calls_.push_back("SetBufferSizes(" + std::to_string(input) + "," + std::to_string(output) + ")");
}

void ScriptedPort::SetTimeout(std::int32_t milliseconds) {
  calls_.push_back("SetTimeout(" + std::to_string(milliseconds) + ")");
  timeoutMs_ = milliseconds;
}

void ScriptedPort::SetInputMode(std::int32_t mode) {
  calls_.push_back("SetInputMode(" + std::to_string(mode) + ")");
}

void ScriptedPort::WriteString(const std::string& text) {
  Written(text);
}

std::int32_t ScriptedPort::WriteChars(const std::string& text, std::int32_t count) {
  // A negative count writes nothing, but the empty write is still recorded and counts for
  // AfterWrite.
  Written(text.substr(0, static_cast<std::size_t>(std::max(count, 0))));
  return 1;
}

void ScriptedPort::WriteByte(std::int32_t code) {
  Written(std::string(1, static_cast<char>(code & 0xFF)));
}

std::int32_t ScriptedPort::InputCount() {
  Deliver();
  return static_cast<std::int32_t>(input_.size());
}

std::string ScriptedPort::Read(std::int32_t count) {
  const double deadline = clock_->Now() + Timeout();
  const std::size_t want = static_cast<std::size_t>(std::max(count, 0));
  Deliver(want);
  while (input_.size() < want) {
    // Nothing more until the next scripted delivery, or the time-out if that comes first.
    double next = deliveries_.empty() ? deadline : std::min(deadline, deliveries_.front().time);
    // With the deadline at 101 and a delivery at 100.25, the clock stops at 100.25 and the bytes
    // are taken before the deadline is checked. On a time-out the caller gets fewer bytes than it
    // asked for.
    if (next > clock_->Now()) clock_->Pause(next - clock_->Now());
    Deliver();
    if (clock_->Now() >= deadline) break;
  }
  return input_.Take(want);
}

// Takes nothing from the input and returns all that is waiting, which may be more or less than
// count. Time is read from the port's own clock, not the one passed in.
std::int32_t ScriptedPort::WaitForInput(std::int32_t count, double seconds, Clock&) {
  const double deadline = clock_->Now() + seconds;
  const std::size_t want = static_cast<std::size_t>(std::max(count, 0));
  Deliver(want);
  while (input_.size() < want && clock_->Now() < deadline) {
    double next = deliveries_.empty() ? deadline : std::min(deadline, deliveries_.front().time);
    if (next > clock_->Now()) clock_->Pause(next - clock_->Now());
    Deliver(want);
  }
  return static_cast<std::int32_t>(input_.size());
}

std::int32_t ScriptedPort::ReadByte() {
  std::string c = Read(1);
  // The cast keeps a byte of 0xFF at 255, distinct from the -1 of a time-out.
  return c.empty() ? -1 : static_cast<unsigned char>(c[0]);
}

void ScriptedPort::PurgeBuffers(std::int32_t flags) {
  calls_.push_back("PurgeBuffers(" + std::to_string(flags) + ")");
  // Bytes already due are moved in first so that they are purged too; later deliveries still
  // arrive. The flags are logged but do not change what is cleared.
  Deliver();
  input_.clear();
}

}  // namespace brellix::testing
