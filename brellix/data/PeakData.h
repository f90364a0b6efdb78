#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace brellix::data {

// Where each peak stands in the query's answer and in PeakFTData: the minima of FX..TZ, then
// their maxima.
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

// The controller's minimum and maximum of each axis, read with one query ("QP") and kept for
// the reads after it. It owns the peaks it read; of the controller it needs only the command
// transaction and whether records are binary now (the peaks then come as bytes).
class PeakData {
 public:
  struct Line {
    std::function<std::string(const std::string& command)> sendCommand;
    std::function<bool()> binaryRecords;
  };

  explicit PeakData(Line line) : line_(std::move(line)) {}

  // Peak `index` (a PeakIndex), queried first when `readFromController`; any other index fails
  // with error 9.
  std::int32_t PeakFTData(std::int16_t index, bool readFromController);
  // Queries every peak.
  void ReadPeakData() { PeakFTData(kMaxFx, true); }
  // Clears the controller's peaks ("SC"); what was read stays until the next query.
  void ClearPeaks() { line_.sendCommand("SC"); }

 private:
  Line line_;
  std::array<std::int16_t, 13> peaks_{};  // [1..12]: minima then maxima of FX..TZ
};

}  // namespace brellix::data
