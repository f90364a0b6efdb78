// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brellix::sim {

// What a fault of the line stands in front of: the controller itself, or another fault nearer
// to it. Several faults at once are a chain, each passing on what the one behind it let through.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual void Receive(std::string_view bytes, double now) = 0;
  // Everything due by `now`; `ends`, when given, gets where each output (an echo, a reply, a
  // record) ends in it.
  virtual std::string TakeOutput(double now, std::vector<std::size_t>* ends) = 0;
  virtual std::optional<double> NextOutputTime() const = 0;
};

}  // namespace brellix::sim
