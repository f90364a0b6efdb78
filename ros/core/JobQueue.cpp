// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "JobQueue.h"

#include <chrono>
#include <exception>
#include <future>

#include "automation/Error.h"

namespace brellix::node {
namespace {

// A controller's refusal carries its reply's line ends and prompt: one line for a service's
// answer.
std::string OneLine(const std::string& text) {
  // Line ends become spaces, then spaces and prompts are stripped from the end only: "Bad
  // value\r\n>" becomes "Bad value", while a '>' inside the text stays.
  std::string line;
  for (char c : text) line += (c == '\r' || c == '\n') ? ' ' : c;
  while (!line.empty() && (line.back() == ' ' || line.back() == '>')) line.pop_back();
  return line;
}

}  // namespace

struct JobQueue::Job {
  Body body;
  std::promise<JobOutcome> outcome;
  enum class State { kWaiting, kRunning, kAbandoned };
  State state = State::kWaiting;  // under the queue's mutex
};

// Queues the body and blocks until another thread has run it through RunAll or the time is up.
// Called on the thread that runs the queue, it could only time out.
JobOutcome JobQueue::Post(Body body, double seconds) {
  // Shared by the queue and this call, so the promise is still there to be set if Post gives up
  // while the body runs.
  auto job = std::make_shared<Job>();
  job->body = std::move(body);
  std::future<JobOutcome> outcome = job->outcome.get_future();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (interrupted_) return {false, refusal_};
    jobs_.push_back(job);
    pending_ = true;
  }
  wake_.notify_all();
  if (outcome.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready) {
    return outcome.get();
  }
  const std::string waited = std::to_string(static_cast<int>(seconds)) + " s";
  std::lock_guard<std::mutex> lock(mutex_);
  // Take changes the state under the same mutex, so a job is either abandoned here or already
  // taken, never both. That is what makes the promise "it will not be sent" hold.
  if (job->state == Job::State::kWaiting) {
    job->state = Job::State::kAbandoned;
    return {false, "the stream thread did not take the command within " + waited +
                       "; it will not be sent"};
  }
  // The job may have finished between the wait and the lock.
  if (outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return outcome.get();
  return {false, "the command was still running after " + waited +
                     "; look at the diagnostics for how it ended"};
}

// Drops abandoned jobs on the way to the first one still waiting, and marks that one running
// before the lock is released.
std::shared_ptr<JobQueue::Job> JobQueue::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  while (!jobs_.empty()) {
    std::shared_ptr<Job> job = jobs_.front();
    jobs_.pop_front();
    pending_ = !jobs_.empty();
    if (job->state == Job::State::kWaiting) {
      job->state = Job::State::kRunning;
      return job;
    }
  }
  pending_ = false;
  return nullptr;
}

// The body runs without the queue's mutex, so other threads can post meanwhile. A caught exception
// becomes a failed outcome, so the waiting caller gets an answer and the loop goes on.
void JobQueue::RunAll() {
  while (std::shared_ptr<Job> job = Take()) {
    JobOutcome outcome;
    try {
      outcome = {true, job->body()};
    } catch (const automation::Error& e) {
      outcome = {false, OneLine(e.Message())};
    } catch (const std::exception& e) {
      outcome = {false, OneLine(e.what())};
    }
    job->outcome.set_value(std::move(outcome));
  }
}

// Take marks each job as running, but its body is not called. Once Interrupt has been called no
// new job gets in, so calling this afterwards leaves no queued caller waiting.
void JobQueue::FailAll(const std::string& why) {
  while (std::shared_ptr<Job> job = Take()) job->outcome.set_value({false, why});
}

void JobQueue::Wait(double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is checked under the lock before sleeping, so a job posted just before the wait
  // is not missed.
  wake_.wait_for(lock, std::chrono::duration<double>(seconds),
                 [this] { return interrupted_ || !jobs_.empty(); });
}

void JobQueue::Interrupt(const std::string& why) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Flag and reason are set together under the lock, so a Post that sees the flag also returns
    // the matching reason. Jobs already queued stay there.
    interrupted_ = true;
    refusal_ = why;
  }
  wake_.notify_all();
}

}  // namespace brellix::node
