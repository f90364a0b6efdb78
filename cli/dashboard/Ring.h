// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brellix::cli::dashboard {

// The last `capacity` items of an endless sequence, each with its sequence number (0 for the
// first ever pushed). Memory is taken once: a long run overwrites the oldest items instead of
// growing. Not locked; its owner locks.
template <class T>
class Ring {
 public:
  explicit Ring(std::size_t capacity) : items_(capacity > 0 ? capacity : 1) {}

  void Push(const T& item) {
    items_[next_ % items_.size()] = item;
    ++next_;
    if (next_ - first_ > items_.size()) first_ = next_ - items_.size();
  }

  // Forgets every item held; the numbering goes on.
  void Clear() { first_ = next_; }

  std::uint64_t First() const { return first_; }  // the oldest item held
  std::uint64_t Next() const { return next_; }    // the number the next push gets
  std::size_t Size() const { return static_cast<std::size_t>(next_ - first_); }
  std::size_t Capacity() const { return items_.size(); }

  // The item numbered `sequence`, which must be held (First() <= sequence < Next()).
  const T& At(std::uint64_t sequence) const { return items_[sequence % items_.size()]; }

  // Items from number `from` on, at most `limit`; an item no longer held is skipped, so the
  // first one returned is numbered max(from, First()).
  std::vector<T> From(std::uint64_t from, std::size_t limit) const {
    std::vector<T> out;
    std::uint64_t start = from < first_ ? first_ : from;
    for (std::uint64_t s = start; s < next_ && out.size() < limit; ++s) out.push_back(At(s));
    return out;
  }

 private:
  std::vector<T> items_;
  std::uint64_t first_ = 0;
  std::uint64_t next_ = 0;
};

}  // namespace brellix::cli::dashboard
