// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/LineFault.h"
#include "sim/LineModel.h"

namespace brellix::sim {

// How a simulated controller is set up when it powers on. Both transports (the in-process
// "sim:" port and brellix-sim) build it from the same text form, "firmware=5.20,loaded,...".
struct SimOptions {
  std::string firmware = "6.01";     // the version the banner shows
  bool loaded = false;               // banner says "Loaded:" (a 16-bit matrix, wide fields)
  bool nvramCorrupt = false;         // the next restart reports corrupted NVRAM
  bool microcodeCorrupt = false;     // only the boot loader runs
  std::string startup;               // start-up buffer (zip macro 0), commands split by ';'
  std::vector<std::string> monitor;  // monitor conditions, e.g. "fz>400" (counts)
  bool monitoring = false;           // sensor monitoring on at power-on
  std::array<double, 6> load{1.5, -2.25, 10.0, 0.125, -0.05, 0.02};  // FX..TZ, N and N-m
  double vary = 0.0;   // amplitude of the slow, seeded variation of the load
  double noise = 0.0;  // amplitude of seeded noise, in counts
  std::uint64_t seed = 1;
  bool lineFeeds = true;                // line feeds after every CR the controller prints
  std::string unlock = "KVM3158926";    // the code that unlocks protected commands
  std::vector<std::string> refuse;      // lines starting with one of these are refused
  double storeSeconds = 0.25;           // how long "RS" takes to write the permanent memory
  bool frameLineEndsWithValue = false;  // the "TF" value ends with its sixth number
  // Output goes out the moment it is made: no reply or restart takes time, no line rate caps
  // a stream, and a stream sends its records back to back as fast as they are taken. For
  // measuring what a reader costs rather than how fast a controller answers.
  bool noDelays = false;
  // Faults the controller has for its whole life, from the older spellings ("off",
  // "silence=", "drop-byte=", the download's), each in its own phase.
  std::vector<LineFault> faults;
  std::vector<std::uint64_t> badChecksums;  // 1-based indices of binary records with a bad sum
  std::vector<std::string> badEchoes;       // block codes: one wrong echo in its "FW" line each
  std::vector<std::string> badReadbacks;    // block codes whose "FR" read-back differs
  // The fault "fault=KIND" names: the one a transport may replace or clear while it serves.
  std::optional<LineFault> fault;
  LineModel line;     // how the controller's bytes reach the host
  int baud = 115200;  // the line's rate: its UART, a stream's pace

  // The firmware version as a number (5.2 for "5.20").
  double FirmwareNumber() const;
};

// One option of the text form; the command-line tool lists the same table as flags.
struct SimOptionInfo {
  std::string_view name;
  std::string_view valueName;  // empty for a plain flag
  bool repeatable;
  std::string_view help;
};

const std::vector<SimOptionInfo>& SimOptionTable();

// Parses "name[=value],name[=value],..."; a value may be quoted ("a,b") to hold commas.
// Throws std::invalid_argument naming the option that is wrong.
SimOptions ParseSimOptions(std::string_view text);

// The items of that text form, split at the commas outside quotes, each as it stands.
std::vector<std::string_view> SimOptionItems(std::string_view text);
// An item's value without the quotes that let it hold commas.
std::string_view UnquotedSimValue(std::string_view value);

}  // namespace brellix::sim
