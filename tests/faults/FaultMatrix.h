// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "FaultBench.h"
#include "sim/LineFault.h"

namespace brellix::testing {

// What must work once the line is sound again, before a Reset brings the object back.
enum class Recovery {
  kSameCall,  // the same call again, with the same result as without the fault
  kReset,     // a Reset (the controller was left in the middle of the operation)
};

// One phase of one long operation: the call, where the phase begins on the line, and how long
// the call may take whatever goes wrong in it.
struct Phase {
  std::string name;     // as the table shows it
  std::string options;  // of the simulated controller
  std::string after;    // the host's line (or ^T, ^W) that begins the phase
  int occurrence = 1;
  double bound = 0;  // seconds on the virtual clock
  Recovery recovery = Recovery::kSameCall;
  std::function<void(FaultBench&)> prepare;      // before the call without the fault
  std::function<std::string(FaultBench&)> call;  // what it returned, when it returns
  // What a call that raised still left for the host to read (a transfer's result), if any.
  std::function<std::string(FaultBench&)> aftermath = nullptr;
};

// One cell of the matrix: a fault in a phase, and what the call comes to.
struct Cell {
  const Phase* phase;
  sim::FaultKind kind;
  std::uint64_t at;
  // "as without the fault" when the call returns what it returns on a sound line; otherwise
  // what it returned, or the error it raised ("error 2477: ...").
  std::string expected;
  // What is in the controller's answer at byte `at`, for the table ("the ACK", "the checksum").
  std::string where = {};
  // When this fault leaves the controller in the middle of the operation, unlike the others.
  std::optional<Recovery> recovery = std::nullopt;
};

const std::vector<Cell>& FaultCells();
// The cells that run over a pseudo-terminal on the real clock as well: a few of each kind of
// fault, in the phases that take seconds, not minutes.
bool OverPty(const Cell& cell);

// What a cell does, in words: "byte 5 (the ACK) dropped".
std::string FaultText(const Cell& cell);
// What must work after the cell's fault, once the line is sound again.
Recovery RecoveryOf(const Cell& cell);
// The matrix as docs/reliability.md shows it.
std::string FaultMatrixMarkdown();

inline constexpr const char* kAsWithoutTheFault = "as without the fault";

}  // namespace brellix::testing
