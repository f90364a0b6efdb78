// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "Records.h"
#include "Session.h"

namespace brellix::cli {

// What a recording says about itself, for a reader who has only the file: "# key: value" lines
// before the column names, which CSV readers skip as comments (pandas comment="#", numpy and R
// by default). In the file and not beside it, so that it goes wherever the records go.
//
// Everything but the start is asked of the controller before the stream starts (nothing can be
// asked while it runs); what cannot be known without a restart says so. A recording of several
// controllers describes each of them, its keys numbered after the port: "port-2-serial-number".
struct RecordedPort {
  Session& session;
  Controller& controller;
  const Units& units;
};
// `timeMeaning` says what the time column counts where it is not the stream's own.
std::vector<std::string> RecordingHeader(const std::vector<RecordedPort>& ports,
                                         const std::string& timeMeaning = "");

// The line of the wall-clock time the recording starts at: ISO 8601 with the time zone's offset,
// to the millisecond, "2025-03-14T09:26:53.589+01:00"; now, or at `at`.
std::string StartLine();
std::string StartLine(std::chrono::system_clock::time_point at);

}  // namespace brellix::cli
