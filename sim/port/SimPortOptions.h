// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Options of the in-process "sim:" port that belong to the program holding the port, not to the
// simulated controller: where the controller is kept between programs, and a signal the program
// is sent at a chosen byte (the tests' Ctrl-C or kill at a known moment).
namespace brellix::sim {

struct SimPortOptions {
  std::string stateFile;  // state=FILE
  int signal = 0;         // signal=INT|TERM|HUP|KILL, as its number; 0: none
  std::string signalName;
  std::string signalAfter;  // signal-after=LINE: the count begins after a host line so begun
  std::uint64_t signalOccurrence = 1;  // signal-occurrence=K: the K-th such line
  std::uint64_t signalAt = 0;          // signal-at=N: the N-th host byte of the count
  std::uint64_t signalCount = 1;       // signal-count=C: sent that many times, one after another
};

// The port's options taken out of the text of a "sim:" name, and the simulated controller's
// options that are left, as text. Throws std::invalid_argument naming an option that is wrong.
struct SplitSimName {
  SimPortOptions port;
  std::string model;
};
SplitSimName SplitSimPortOptions(std::string_view text);

}  // namespace brellix::sim
