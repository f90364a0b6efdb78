// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/PageBoard.h"

#include <chrono>

namespace brellix::cli::dashboard {

// Hands questions from controllers' threads to the page and brings the answers back, and keeps the
// latest progress of each station. Ask files a question under a fresh id and sleeps on a condition
// variable until Answer fills that entry, the deadline passes or Shutdown is called; the asking
// thread alone removes the entry. One mutex guards all of this, and the callback runs without it,
// so it may call back into the board.
PageBoard::PageBoard(std::function<void()> changed) : changed_(std::move(changed)) {}

std::optional<PageAnswer> PageBoard::Ask(PageQuestion question, double timeoutSeconds) {
  std::optional<PageAnswer> answer;
  {
    std::unique_lock lock(mutex_);
    if (shutdown_) return std::nullopt;
    const std::uint64_t id = nextId_++;
    question.id = id;
    waiting_[id] = Waiting{std::move(question), std::nullopt};
    lock.unlock();
    if (changed_) changed_();
    lock.lock();
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeoutSeconds));
    // The predicate is tested before sleeping, so an answer given while the lock was released is
    // not missed.
    answered_.wait_until(lock, deadline, [&] { return waiting_[id].answer || shutdown_; });
    answer = waiting_[id].answer;
    waiting_.erase(id);
  }
  if (changed_) changed_();
  return answer;
}

bool PageBoard::Answer(std::uint64_t id, const PageAnswer& answer) {
  {
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(id);
    // The first answer wins: an answered entry stays in the map until its asker wakes, and a
    // second answer must not replace it.
    if (it == waiting_.end() || it->second.answer || shutdown_) return false;
    it->second.answer = answer;
  }
  // All askers share one condition variable, so each has to wake and check its own id.
  answered_.notify_all();
  return true;
}

std::optional<PageQuestion> PageBoard::Find(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  auto it = waiting_.find(id);
  if (it == waiting_.end() || it->second.answer) return std::nullopt;
  return it->second.question;
}

std::vector<PageQuestion> PageBoard::Questions() const {
  std::lock_guard lock(mutex_);
  std::vector<PageQuestion> open;
  for (const auto& [id, waiting] : waiting_) {
    if (!waiting.answer) open.push_back(waiting.question);
  }
  return open;
}

void PageBoard::ShowProgress(int station, const PageProgress& progress) {
  {
    std::lock_guard lock(mutex_);
    progress_[station] = progress;
  }
  if (changed_) changed_();
}

void PageBoard::HideProgress(int station) {
  {
    std::lock_guard lock(mutex_);
    if (progress_.erase(station) == 0) return;
  }
  if (changed_) changed_();
}

std::map<int, PageProgress> PageBoard::Progress() const {
  std::lock_guard lock(mutex_);
  return progress_;
}

void PageBoard::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    shutdown_ = true;
  }
  answered_.notify_all();
}

}  // namespace brellix::cli::dashboard
