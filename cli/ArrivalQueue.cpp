#include "ArrivalQueue.h"

namespace brellix::cli {
namespace {

// A waiting reader looks again this often even without a word from the writer.
constexpr std::chrono::milliseconds kRoomCheck{100};

}  // namespace

ArrivalQueue::ArrivalQueue(const HostClock& clock, std::size_t room, std::size_t readers)
    : clock_(clock), room_(room > 0 ? room : 1), readers_(readers) {}

double ArrivalQueue::Push(std::size_t port, const Sample& sample) {
  std::unique_lock lock(mutex_);
  while (queue_.size() >= room_ && !stopping_) {
    ++readersWaiting_;
    roomMade_.wait_for(lock, kRoomCheck);
    --readersWaiting_;
  }
  // Stamped under the lock, so no record can enter after a later one.
  const double time = clock_.Now();
  queue_.push_back(Arrival{port, time, sample});
  const bool wake = writerWaiting_;
  lock.unlock();
  if (wake) arrived_.notify_one();
  return time;
}

void ArrivalQueue::ReaderDone() {
  {
    std::lock_guard lock(mutex_);
    if (readers_ > 0) --readers_;
  }
  arrived_.notify_all();
}

void ArrivalQueue::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  arrived_.notify_all();
  roomMade_.notify_all();
}

bool ArrivalQueue::Stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

bool ArrivalQueue::Take(std::vector<Arrival>& out, std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  writerWaiting_ = true;
  arrived_.wait_for(lock, wait, [&] { return !queue_.empty() || readers_ == 0; });
  writerWaiting_ = false;
  if (queue_.empty()) return readers_ > 0;
  out.insert(out.end(), queue_.begin(), queue_.end());
  queue_.clear();
  const bool wake = readersWaiting_ > 0;
  lock.unlock();
  if (wake) roomMade_.notify_all();  // room for the readers that wait
  return true;
}

}  // namespace brellix::cli
