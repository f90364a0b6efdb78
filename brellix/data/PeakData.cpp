// The controller's minimum and maximum of each axis, read with one query.
#include "data/PeakData.h"

#include <algorithm>

#include "automation/Error.h"
#include "link/NextField.h"
#include "link/ReplyText.h"
#include "link/Wire.h"

namespace brellix::data {
namespace {

bool IsPeakIndex(std::int16_t index) {
  return index >= kMinFx && index <= kMaxTz;
}

// Takes the text after `label`; without the label, from the 4th character on (past an echo).
std::string After(const std::string& reply, const std::string& label) {
  std::size_t at = reply.find(label);
  if (at == std::string::npos) return reply.size() > 3 ? reply.substr(3) : std::string();
  return reply.substr(at + label.size());
}

}  // namespace

std::int32_t PeakData::PeakFTData(std::int16_t index, bool readFromController) {
  if (!readFromController) {
    if (!IsPeakIndex(index))
      throw automation::RuntimeError(automation::runtime::kSubscriptOutOfRange);
    return peaks_[static_cast<std::size_t>(index)];
  }

  std::string reply = After(line_.sendCommand("QP"), "Min,");
  // In binary data mode each peak is two bytes and a separator; in ASCII a decimal field.
  auto readSix = [&](int first) {
    for (int k = first; k < first + 6; ++k) {
      std::int32_t v;
      if (line_.binaryRecords()) {
        v = wire::BytesToLong(reply, 2);
        reply.erase(0, std::min<std::size_t>(3, reply.size()));
      } else {
        v = wire::NextField(reply, false);
      }
      peaks_[static_cast<std::size_t>(k)] = link::NarrowToInt16(v);
    }
  };
  readSix(kMinFx);
  std::size_t max = reply.find("Max,");
  if (max != std::string::npos) reply.erase(0, max + 4);
  readSix(kMaxFx);

  if (!IsPeakIndex(index))
    throw automation::RuntimeError(automation::runtime::kSubscriptOutOfRange);
  return peaks_[static_cast<std::size_t>(index)];
}

}  // namespace brellix::data
