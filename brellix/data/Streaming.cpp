// Continuous output of data records.
#include "brellix/Controller.h"
#include "brellix/WireBytes.h"
#include "link/Errors.h"

namespace brellix {
namespace {
// A stream that never echoes "QR" would otherwise be read for ever.
constexpr std::size_t kMaxStreamDrain = 1 << 20;
}  // namespace

void Controller::StopStreaming() {
  port->WriteChars(std::string("QR") + wire::kCr, 3);
  streaming = false;
  std::string collected;
  while (collected.find("QR") == std::string::npos) {
    std::string c = port->Read(1);
    if (c.empty() || collected.size() > kMaxStreamDrain) {
      throw errors::NotResponding(errors::Silence::kController);
    }
    collected += c;
  }
  for (std::size_t n = 0;; ++n) {
    std::int32_t b = port->ReadByte();
    if (b < 0 || n > kMaxStreamDrain) throw errors::NotResponding(errors::Silence::kController);
    if ((b & 0xFF) == wire::kPrompt) return;
  }
}

}  // namespace brellix
