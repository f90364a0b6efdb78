// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "ArrivalQueue.h"

#include <algorithm>

namespace brellix::cli {
namespace {

// A waiting reader looks again this often even without a word from the writer.
constexpr std::chrono::milliseconds kRoomCheck{100};

}  // namespace

ArrivalQueue::ArrivalQueue(const HostClock& clock, std::size_t room, std::size_t readers)
    : clock_(clock),
      laneRoom_(std::max<std::size_t>(1, room / std::max<std::size_t>(1, readers))),
      readers_(readers) {
  for (std::size_t i = 0; i < std::max<std::size_t>(1, readers); ++i) {
    lanes_.push_back(std::make_unique<Lane>());
  }
}

double ArrivalQueue::Push(std::size_t port, const Sample& sample) {
  Lane& lane = *lanes_[std::min(port, lanes_.size() - 1)];
  std::unique_lock lock(lane.mutex);
  while (lane.records.size() >= laneRoom_ && !stopping_) lane.room.wait_for(lock, kRoomCheck);
  // Stamped under the lane's lock: the writer that empties the lane after its clock reading
  // finds every record stamped before it.
  const double time = clock_.Now();
  lane.records.push_back(Arrival{port, time, sample});
  lock.unlock();
  if (writerWaiting_) {
    std::lock_guard writer(mutex_);
    arrived_.notify_one();
  }
  return time;
}

void ArrivalQueue::ReaderDone() {
  if (readers_ > 0) --readers_;
  std::lock_guard writer(mutex_);
  arrived_.notify_all();
}

void ArrivalQueue::Stop() {
  stopping_ = true;
  {
    std::lock_guard writer(mutex_);
    arrived_.notify_all();
  }
  for (auto& lane : lanes_) {
    std::lock_guard lock(lane->mutex);
    lane->room.notify_all();
  }
}

bool ArrivalQueue::Stopping() const {
  return stopping_;
}

bool ArrivalQueue::AnyQueued() {
  for (auto& lane : lanes_) {
    std::lock_guard lock(lane->mutex);
    if (!lane->records.empty()) return true;
  }
  return false;
}

bool ArrivalQueue::Take(std::vector<Arrival>& out, std::chrono::milliseconds wait) {
  // Records held from the last take come out now, with no wait.
  if (held_.empty()) {
    std::unique_lock lock(mutex_);
    writerWaiting_ = true;
    arrived_.wait_for(lock, wait, [&] { return readers_ == 0 || AnyQueued(); });
    writerWaiting_ = false;
  }
  // Whether the readers had all ended is read before the lanes are emptied: then nothing can
  // come after them.
  const bool ended = readers_ == 0;
  const double horizon = clock_.Now();
  const std::size_t before = held_.size();
  for (auto& lane : lanes_) {
    std::unique_lock lock(lane->mutex);
    if (lane->records.empty()) continue;
    const bool wasFull = lane->records.size() >= laneRoom_;
    held_.insert(held_.end(), lane->records.begin(), lane->records.end());
    lane->records.clear();
    lock.unlock();
    if (wasFull) lane->room.notify_all();  // room for the reader that waits
  }
  if (held_.size() > before) {
    std::stable_sort(held_.begin(), held_.end(),
                     [](const Arrival& a, const Arrival& b) { return a.time < b.time; });
  }
  auto due = ended ? held_.end()
                   : std::upper_bound(held_.begin(), held_.end(), horizon,
                                      [](double t, const Arrival& a) { return t < a.time; });
  const bool added = due != held_.begin();
  out.insert(out.end(), held_.begin(), due);
  held_.erase(held_.begin(), due);
  return added || !held_.empty() || !ended;
}

}  // namespace brellix::cli
