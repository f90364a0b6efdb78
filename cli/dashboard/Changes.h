#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace brellix::cli::dashboard {

// Tells the page's event streams that something they show has changed (a controller's state, a
// question, progress, who may write): each stream sends the state again at its next frame only
// when the version moved. Also the dashboard's end, which every stream's wait ends at.
class Changes {
 public:
  void Note() { ++version_; }
  std::uint64_t Version() const { return version_; }

  // Waits until the deadline or until the dashboard stops; false once it has stopped.
  bool SleepUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    stoppedChanged_.wait_until(lock, deadline, [&] { return stopped_; });
    return !stopped_;
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    stoppedChanged_.notify_all();
  }

  bool Stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
  }

 private:
  std::atomic<std::uint64_t> version_{0};
  mutable std::mutex mutex_;
  std::condition_variable stoppedChanged_;
  bool stopped_ = false;
};

}  // namespace brellix::cli::dashboard
