// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace brellix::node {

struct JobOutcome {
  bool success = false;
  std::string message;
};

// Commands for the stream thread from other threads (the node's services): a caller posts one
// and waits, bounded, for the stream thread to run it between records.
class JobQueue {
 public:
  // A job's text is its success message; what it throws, its failure's.
  using Body = std::function<std::string()>;

  // Waits at most `seconds` for the stream thread to run `body`. A job still waiting when the
  // caller gives up is never run.
  JobOutcome Post(Body body, double seconds);
  // For the stream thread, between records: whether a job waits. Costs an atomic load.
  bool Pending() const { return pending_.load(std::memory_order_relaxed); }
  // Runs every job that waits, in order, on the calling thread.
  void RunAll();
  // Answers every job that waits with a failure, without running it.
  void FailAll(const std::string& why);
  // Waits up to `seconds`, less when a job is posted or Interrupt is called.
  void Wait(double seconds);
  // Wakes Wait and refuses jobs from now on (the stream is ending).
  void Interrupt(const std::string& why);

 private:
  struct Job;
  std::shared_ptr<Job> Take();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> jobs_;
  std::atomic<bool> pending_{false};
  bool interrupted_ = false;
  std::string refusal_;
};

}  // namespace brellix::node
