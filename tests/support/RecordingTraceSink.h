// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>
#include <string_view>

#include "brellix/TraceSink.h"

namespace brellix::testing {

// Everything a traced line carried, as the trace reports it: the bytes each way, run together,
// and the port's events.
class RecordingTraceSink : public TraceSink {
 public:
  void Traffic(TraceDirection direction, double time, std::string_view bytes) override {
    (direction == TraceDirection::kSent ? sent : received) += bytes;
    (direction == TraceDirection::kReceived ? lastReceivedAt : lastSentAt) = time;
  }
  void Event(double, std::string_view text) override {
    events += text;
    events += '\n';
  }

  std::string sent;
  std::string received;
  std::string events;
  double lastReceivedAt = 0;  // on the traced port's clock
  double lastSentAt = 0;
};

}  // namespace brellix::testing
