// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The controller's minimum and maximum of each axis, read with one query.
#include <algorithm>

#include "automation/Error.h"
#include "link/ControllerImpl.h"
#include "link/NextField.h"
#include "link/ReplyText.h"
#include "link/Wire.h"

namespace brellix {
namespace {

// The values are both the order in which PeakFTData fills peakRecord from the reply and the slots
// the accessors read: minima in 1 to 6, maxima in 7 to 12. Reordering them would assign values to
// the wrong axes. 0 is no peak and is refused as an index.
enum PeakIndex : std::int16_t {
  kMinFx = 1,
  kMinFy,
  kMinFz,
  kMinTx,
  kMinTy,
  kMinTz,
  kMaxFx,
  kMaxFy,
  kMaxFz,
  kMaxTx,
  kMaxTy,
  kMaxTz,
};

bool IsPeakIndex(std::int16_t index) {
  return index >= kMinFx && index <= kMaxTz;
}

// Takes the text after `label`; without the label, from the 4th character on (past an echo).
std::string After(const std::string& reply, const std::string& label) {
  std::size_t at = reply.find(label);
  // A reply of three characters or fewer gives empty text; a longer one loses exactly its first
  // three.
  if (at == std::string::npos) return reply.size() > 3 ? reply.substr(3) : std::string();
  return reply.substr(at + label.size());
}

}  // namespace

// With `readFromController` false this returns the slot as the last query left it and sends
// nothing. With true, one "QP" refreshes all twelve slots, whichever index was asked for.
std::int32_t ControllerImpl::PeakFTData(std::int16_t index, bool readFromController) {
  if (!readFromController) {
    if (!IsPeakIndex(index))
      throw automation::RuntimeError(automation::runtime::kSubscriptOutOfRange);
    return peakRecord[static_cast<std::size_t>(index)];
  }

  std::string reply = After(SendCommand("QP"), "Min,");
  // In binary data mode each peak is two bytes and a separator; in ASCII a decimal field.
  auto readSix = [&](int first) {
    for (int k = first; k < first + 6; ++k) {
      std::int32_t v;
      if (dataMode == DataMode::Binary) {
        v = wire::BytesToLong(reply, 2);
        // Each peak takes three bytes off the front, so the next one begins at offset 0 again; six
        // peaks consume 18 bytes.
        reply.erase(0, std::min<std::size_t>(3, reply.size()));
      } else {
        v = wire::NextField(reply, false);
      }
      peakRecord[static_cast<std::size_t>(k)] = link::NarrowToInt16(v);
    }
  };
  readSix(kMinFx);
  std::size_t max = reply.find("Max,");
  // Drops what is left before the maxima and the four characters of the label. Without the label,
  // the maxima are read from where the minima ended.
  if (max != std::string::npos) reply.erase(0, max + 4);
  readSix(kMaxFx);

  // Checked only after the query, so a bad index still refreshes every slot before it fails.
  if (!IsPeakIndex(index))
    throw automation::RuntimeError(automation::runtime::kSubscriptOutOfRange);
  return peakRecord[static_cast<std::size_t>(index)];
}

void ControllerImpl::ReadPeakData() {
  // The returned value is dropped: the query behind it fills all the peaks.
  MaxFx(true);
}

// To get several peaks from the same reply, pass true for the first accessor and false for the
// rest; each true sends another query.
std::int32_t ControllerImpl::MinFx(bool readFromController) {
  return PeakFTData(kMinFx, readFromController);
}
std::int32_t ControllerImpl::MinFy(bool readFromController) {
  return PeakFTData(kMinFy, readFromController);
}
std::int32_t ControllerImpl::MinFz(bool readFromController) {
  return PeakFTData(kMinFz, readFromController);
}
std::int32_t ControllerImpl::MinTx(bool readFromController) {
  return PeakFTData(kMinTx, readFromController);
}
std::int32_t ControllerImpl::MinTy(bool readFromController) {
  return PeakFTData(kMinTy, readFromController);
}
std::int32_t ControllerImpl::MinTz(bool readFromController) {
  return PeakFTData(kMinTz, readFromController);
}
std::int32_t ControllerImpl::MaxFx(bool readFromController) {
  return PeakFTData(kMaxFx, readFromController);
}
std::int32_t ControllerImpl::MaxFy(bool readFromController) {
  return PeakFTData(kMaxFy, readFromController);
}
std::int32_t ControllerImpl::MaxFz(bool readFromController) {
  return PeakFTData(kMaxFz, readFromController);
}
std::int32_t ControllerImpl::MaxTx(bool readFromController) {
  return PeakFTData(kMaxTx, readFromController);
}
std::int32_t ControllerImpl::MaxTy(bool readFromController) {
  return PeakFTData(kMaxTy, readFromController);
}
std::int32_t ControllerImpl::MaxTz(bool readFromController) {
  return PeakFTData(kMaxTz, readFromController);
}

void ControllerImpl::ClearPeaks() {
  // peakRecord is not touched, so reads with false still return the earlier peaks.
  SendCommand("SC");
}

}  // namespace brellix
