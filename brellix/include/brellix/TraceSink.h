#pragma once

#include <string_view>

#include "brellix/Export.h"

namespace brellix {

enum class TraceDirection { kSent, kReceived };

// Where a traced port reports the traffic of its line: every write and every non-empty read,
// with the clock time it happened at. The bytes are raw (all 256 values); how they are shown is
// the sink's business. The unlock code has already been replaced by "**********".
class BRELLIX_API TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void Traffic(TraceDirection direction, double time, std::string_view bytes) = 0;
  // Port events that change what the line carries: open, close, buffers purged.
  virtual void Event(double time, std::string_view text) = 0;
};

}  // namespace brellix
