// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string_view>

#include "brellix/Export.h"

namespace brellix {

/// Which way bytes of a trace went.
enum class TraceDirection {
  kSent,     ///< from the host to the controller
  kReceived  ///< from the controller to the host
};

/// Where a traced port (TracingPort) reports the traffic of its line: every write and every
/// non-empty read, with the clock time it happened at. The bytes are raw (all 256 values); how
/// they are shown is the sink's business. The unlock code has already been replaced by
/// "**********". Called on the thread that uses the port.
class BRELLIX_API TraceSink {
 public:
  virtual ~TraceSink() = default;  ///< Releases the sink.
  /// Bytes sent or received at `time` (seconds on the port's clock).
  virtual void Traffic(TraceDirection direction, double time, std::string_view bytes) = 0;
  /// A port event that changes what the line carries: open, close, buffers purged.
  virtual void Event(double time, std::string_view text) = 0;
};

}  // namespace brellix
