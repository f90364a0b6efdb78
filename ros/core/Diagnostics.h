// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "NodeSettings.h"
#include "StreamWorker.h"

namespace brellix::node {

enum class DiagnosticLevel { kOk, kWarn, kError };

// One status report of the node about its controller: a level, one sentence, and named values.
struct DiagnosticReport {
  DiagnosticLevel level = DiagnosticLevel::kOk;
  std::string message;
  std::string hardwareId;  // the serial number, once known
  std::vector<std::pair<std::string, std::string>> values;

  // The value of `key`; nothing when the report has none.
  std::optional<std::string> Value(const std::string& key) const;
};

// The report on `now`, with the record rate and the records dropped since `before` (the
// previous report's counts; none for the first).
//   ERROR  while the controller is not streaming: not reached yet, lost, or the node stopping;
//   WARN   while the records carry a non-zero status, or records were dropped since `before`;
//   OK     otherwise.
DiagnosticReport Describe(const NodeSettings& settings, const StreamCounts& now,
                          const StreamCounts* before);

}  // namespace brellix::node
