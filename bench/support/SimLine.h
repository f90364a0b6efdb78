// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CountedDevice.h"
#include "RawLine.h"
#include "SimOnPty.h"
#include "automation/Error.h"
#include "brellix/Controller.h"
#include "brellix/Port.h"
#include "brellix/UserInterface.h"

namespace brellix::bench {

// The simulator options of every end-to-end benchmark: replies at once and no line rate, so
// that a figure measures the reader and not the simulated controller's timing.
inline constexpr const char* kNoDelays = "no-delays";

// A Controller on brellix-sim without delays over a pseudo-terminal, its system calls counted.
class LibraryOnSim {
 public:
  explicit LibraryOnSim(const std::string& options = kNoDelays,
                        std::shared_ptr<UserInterface> ui = HeadlessUserInterface(),
                        std::shared_ptr<Clock> clock = RealClock())
      : sim_(options),
        controller_(std::make_unique<Port>(RealClock()), std::move(clock), std::move(ui)) {}

  // Opens the port (with the restart); false, and the benchmark skipped, when it fails.
  bool Open(benchmark::State& state, const char* noSimulator = "brellix-sim did not start") {
    if (sim_.Device().empty()) {
      state.SkipWithError(noSimulator);
      return false;
    }
    try {
      RegisterCountedDevices();
      controller_.OpenPort("counted:" + sim_.Device(), "115200,n,8,1");
    } catch (const automation::Error& e) {
      state.SkipWithError(e.what());
      return false;
    }
    return true;
  }

  Controller& controller() { return controller_; }
  std::uint64_t SystemCalls() const { return CountedSystemCalls(); }

 private:
  SimOnPty sim_;
  Controller controller_;
};

// How a raw floor's line reads: polling first, or blocking in the driver (RawLine.h).
enum class RawReads { kPolled, kBlocking };

// The raw floor's end of brellix-sim without delays over a pseudo-terminal.
class RawOnSim {
 public:
  explicit RawOnSim(const std::string& options = kNoDelays, RawReads reads = RawReads::kPolled)
      : sim_(options), reads_(reads) {
    line_.fd = -1;
    if (!sim_.Device().empty()) {
      opened_ = (reads == RawReads::kBlocking ? RawOpenBlocking(&line_, sim_.Device().c_str())
                                              : RawOpen(&line_, sim_.Device().c_str())) == 0;
    }
  }
  ~RawOnSim() { RawClose(&line_); }
  RawOnSim(const RawOnSim&) = delete;
  RawOnSim& operator=(const RawOnSim&) = delete;

  bool Open(benchmark::State& state,
            const char* noSimulator = "no pseudo-terminal to brellix-sim") {
    if (!opened_) state.SkipWithError(noSimulator);
    return opened_;
  }
  // Sends command lines and waits for each one's prompt; false, and the benchmark skipped,
  // when one is not answered.
  bool Commands(benchmark::State& state, const std::vector<const char*>& commands) {
    char reply[4096];
    for (const char* command : commands) {
      const std::string text = std::string(command) + "\r";
      const long answered = reads_ == RawReads::kBlocking
                                ? (RawWrite(&line_, text.data(), text.size()) != 0
                                       ? -1
                                       : RawReadBlockingThrough(&line_, reply, sizeof reply, '>'))
                                : RawCommand(&line_, command, reply, sizeof reply);
      if (answered < 0) {
        state.SkipWithError((std::string("no answer to ") + command).c_str());
        return false;
      }
    }
    return true;
  }

  RawLine* line() { return &line_; }

 private:
  SimOnPty sim_;
  RawReads reads_;
  RawLine line_{};
  bool opened_ = false;
};

}  // namespace brellix::bench
