// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ControllerState.h"
#include "sim/LineFault.h"
#include "sim/SimOptions.h"

namespace brellix::sim {

class FaultLine;
class LineDelivery;
class ModelCore;

// A simulated force/torque controller: bytes in, bytes out, no I/O and no clock of its own.
// The caller says what time it is; output has a time at which it is due (echo at once, replies
// a millisecond later, records at the sample rate, the banner over some tens of milliseconds),
// and reaches the host as the options' line model carries it (sim/LineModel.h). The same
// options and the same input at the same times give the same bytes.
class ControllerModel {
 public:
  explicit ControllerModel(SimOptions options = {});
  ~ControllerModel();
  ControllerModel(const ControllerModel&) = delete;
  ControllerModel& operator=(const ControllerModel&) = delete;

  // Takes bytes that arrived at time `now` (seconds; time never goes back).
  void Receive(std::string_view bytes, double now);
  // Everything due by `now`, in order; later output stays queued.
  std::string TakeOutput(double now);
  // Time passes to `now` without input: what the controller makes meanwhile is made, and goes on
  // the line, so that NextOutputTime tells when it reaches the host.
  void AdvanceTo(double now);
  // When the next output becomes due, if any is coming without further input.
  std::optional<double> NextOutputTime() const;

  // A fault of the line between the host and the controller (sim/LineFault.h), in place of any
  // set before; the options' fault=KIND is set when the model is made. The faults of the
  // older spellings ("off", "drop-byte=") stay for the controller's life.
  void SetFault(const LineFault& fault);
  // The line is sound again; a controller that fell silent answers again, one that disappeared
  // is back.
  void ClearFault();
  // The device has disappeared: a transport closes the host's side of the line.
  bool Gone() const;

  const SimOptions& Options() const;
  const ControllerState& State() const;
  // For tests and tools that set a controller up directly (a matrix entry, a frame, a flag).
  ControllerState& EditState();

  // The load on the sensor: FX, FY, FZ in force units, TX, TY, TZ in torque units.
  void SetLoad(const std::array<double, 6>& load);
  // The counts a record would carry at time `t` (bias and tool frame applied).
  std::array<std::int32_t, 6> CountsAt(double t) const;
  // The memory editor's view of one address.
  std::uint8_t MemoryByte(std::uint16_t address) const;

 private:
  std::unique_ptr<ModelCore> core_;
  // The faults the options give the controller for its life, nearest to it first; then the one
  // SetFault replaces, nearest to the host.
  std::vector<std::unique_ptr<FaultLine>> lasting_;
  std::unique_ptr<FaultLine> line_;
  // The line model; none for the default, where each output reaches the host whole.
  std::unique_ptr<LineDelivery> delivery_;

  // Puts what the controller has made by `now` on the line while its UART is free.
  void PutOnLine(double now);
};

}  // namespace brellix::sim
