// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "SimPortOptions.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <stdexcept>

#include "sim/SimBackend.h"
#include "sim/SimOptions.h"

namespace brellix::sim {
namespace {

// Splits a port name's option text into settings for the program and a remainder for the model.
// SplitSimPortOptions looks up each item in SimPortOptionTable: a known name has its value checked
// and stored in SimPortOptions, and the other items are joined again with commas in their original
// order. Refusals made here go through Bad, which throws under the option's name. Whether a signal
// was given at all is checked after the loop, so the items may come in any order.
[[noreturn]] void Bad(std::string_view name, std::string_view why) {
  throw std::invalid_argument("sim option '" + std::string(name) + "': " + std::string(why));
}

// The signals a test may send the program, by the names the option takes.
int SignalNamed(std::string_view name) {
  // SIGHUP and SIGKILL are not defined on every system; where one is missing, its name is left out
  // and refused like an unknown one.
  const struct {
    std::string_view name;
    int number;
  } known[] = {
      {"INT", SIGINT},
      {"TERM", SIGTERM},
#ifdef SIGHUP
      {"HUP", SIGHUP},
#endif
#ifdef SIGKILL
      {"KILL", SIGKILL},
#endif
  };
  for (const auto& k : known) {
    if (k.name == name) return k.number;
  }
  return 0;
}

}  // namespace

const std::vector<SimOptionInfo>& SimPortOptionTable() {
  // Each name here needs its own branch in SplitSimPortOptions: a row added without one would fall
  // into the last branch there and be read as signal-count.
  static const std::vector<SimOptionInfo> table = {
      {"state", "FILE", false,
       "the controller outlives the program: what it is sent is kept in FILE, and the next "
       "program naming FILE finds it as this one left it, killed or not"},
      {"signal", "INT|TERM|HUP|KILL", false,
       "the program is sent this signal at byte signal-at of the host's, after signal-after"},
      {"signal-after", "LINE", false,
       "the signal's count begins after the host's first line that starts with LINE"},
      {"signal-occurrence", "K", false, "... after the K-th such line (default 1)"},
      {"signal-at", "N", false, "the signal comes after the N-th host byte of that count"},
      {"signal-count", "C", false, "... and comes C times, one right after the other"},
  };
  return table;
}

SplitSimName SplitSimPortOptions(std::string_view text) {
  SplitSimName split;
  const auto& table = SimPortOptionTable();
  for (std::string_view item : SimOptionItems(text)) {
    if (item.empty()) continue;
    const std::size_t eq = item.find('=');
    // Without an '=', `eq` is npos and the name is the whole item, so a bare name still reaches
    // the lookup.
    const std::string_view name = item.substr(0, eq);
    const auto info = std::find_if(table.begin(), table.end(),
                                   [&](const SimOptionInfo& o) { return o.name == name; });
    if (info == table.end()) {
      // The item is passed on whole, quotes included: "signal=INT,fault=gone,signal-at=3" leaves
      // "fault=gone".
      split.model += (split.model.empty() ? "" : ",") + std::string(item);
      continue;
    }
    if (eq == std::string_view::npos) Bad(name, "needs a value");
    const std::string_view value = UnquotedSimValue(item.substr(eq + 1));
    if (value.empty()) Bad(name, "needs a value");
    if (name == "state") {
      split.port.stateFile = std::string(value);
    } else if (name == "signal") {
      split.port.signal = SignalNamed(value);
      if (split.port.signal == 0) Bad(name, "expects INT, TERM, HUP or KILL");
      split.port.signalName = std::string(value);
    } else if (name == "signal-after") {
      split.port.signalAfter = std::string(value);
    } else {
      std::uint64_t& number = name == "signal-at"           ? split.port.signalAt
                              : name == "signal-occurrence" ? split.port.signalOccurrence
                                                            : split.port.signalCount;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
      // from_chars stops at the first character that is no digit, so "12x" yields 12 with `end` at
      // the x and is refused here. A minus sign or a number too large for 64 bits is refused
      // through `ec`.
      if (ec != std::errc() || end != value.data() + value.size()) {
        Bad(name, "'" + std::string(value) + "' is not a whole number");
      }
      if (name != "signal-at" && number == 0) Bad(name, "counts from 1");
    }
  }
  // These comparisons repeat the defaults of SimPortOptions, so a default changed there must
  // change here too.
  if (split.port.signal == 0 && (!split.port.signalAfter.empty() || split.port.signalAt != 0 ||
                                 split.port.signalOccurrence != 1 || split.port.signalCount != 1)) {
    Bad("signal", "is needed with signal-after, signal-occurrence, signal-at and signal-count");
  }
  return split;
}

}  // namespace brellix::sim
