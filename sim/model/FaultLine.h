// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LineSource.h"
#include "sim/LineFault.h"

namespace brellix::sim {

class ModelCore;

// A stretch of the line between the host and the controller, where one fault of the line is
// made: the model itself stays a sound controller. Without a fault every byte passes unchanged,
// and at once, both ways. Several faults are a chain of these, each in front of the next.
class FaultLine : public LineSource {
 public:
  // `source` is what stands behind this stretch: the controller `core` or a stretch nearer to
  // it. The core also gives the monitor report that floods a line and the line's rate.
  FaultLine(ModelCore& core, LineSource& source) : core_(core), source_(source) {}

  // Replaces any fault set before; the phase it waits for is counted from here.
  void Set(const LineFault& fault);
  // The line is sound again from now on; a silent or vanished controller answers again.
  void Clear();

  void Receive(std::string_view bytes, double now) override;
  std::string TakeOutput(double now, std::vector<std::size_t>* ends = nullptr) override;
  std::optional<double> NextOutputTime() const override;
  // The device has disappeared: nothing passes and the host's side sees the line closed.
  bool Gone() const;

 private:
  enum class Stage {
    kWaiting,   // for the host's bytes that begin the phase
    kCounting,  // the phase runs; the fault strikes at its byte `at`
    kActive,    // a lasting fault (silence, flood, gone) has struck
    kSpent,     // a fault of one byte has struck
  };

  // True when `c`, just passed to the controller, completes what begins the phase.
  bool BeginsPhase(char c);
  bool LineBeginsPhase() const;
  // The host's bytes while its lines are lost: each line is held to its carriage return, then
  // passed on or, when it is the lost one, dropped; other control characters pass at once.
  void ReceiveLosingLines(std::string_view bytes, double now);
  // The controller's bytes of the phase, with a fault of the bytes themselves applied.
  void Fault(std::string_view fresh, std::string& out);
  // The controller's outputs (they end at `ends`) with monitor reports between them.
  void Flood(std::string_view fresh, const std::vector<std::size_t>& ends, std::string& out,
             std::vector<std::size_t>* outEnds, double now);
  // The monitor reports due by `now` on a flooded line.
  void FloodDue(std::string& out, std::vector<std::size_t>* outEnds, double now);
  bool Cut() const;

  ModelCore& core_;
  LineSource& source_;
  std::optional<LineFault> fault_;
  std::string afterUpper_;  // what begins the phase, in capitals
  Stage stage_ = Stage::kSpent;
  int seen_ = 0;          // occurrences of what begins the phase
  std::string hostLine_;  // the host's line so far, to compare at its carriage return
  std::string held_;      // the host's bytes of a line not yet passed on (the fault "lose")
  std::uint64_t phaseBytes_ = 0;
  std::string carry_;  // output from before the phase began, passed as it is
  std::vector<std::size_t> carryEnds_;
  double now_ = 0.0;
  std::string report_;  // the report that floods the line
  double floodStart_ = 0.0;
  double floodSent_ = 0.0;  // bytes of reports sent since floodStart_
};

}  // namespace brellix::sim
