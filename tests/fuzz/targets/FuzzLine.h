// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ScriptedPort.h"
#include "ScriptedUserInterface.h"
#include "brellix/Controller.h"
#include "brellix/VirtualClock.h"

namespace brellix::fuzzing {

// A Controller whose line plays the fuzz input on the virtual clock. What is left of the input
// after the target has taken its choices is read as deliveries, each answering one of the host's
// writes as a controller does: how many writes after the one the delivery before answered (0 to
// 3), a delay in milliseconds after that write, a length, and that many bytes. A read that finds
// nothing waits out the port's time-out, as on a silent line; it costs no real time.
class FuzzLine {
 public:
  FuzzLine()
      : clock_(std::make_shared<VirtualClock>(1.0)),
        ui_(std::make_shared<testing::ScriptedUserInterface>()) {
    auto owned = std::make_unique<testing::ScriptedPort>(clock_);
    port_ = owned.get();
    controller_ = std::make_unique<Controller>(std::move(owned), clock_, ui_);
    controller_->ResetOnOpen(false);
    controller_->OpenPort("fuzz", "");
  }

  void Play(FuzzedDataProvider& input) {
    std::size_t write = 0;
    while (input.remaining_bytes() > 0) {
      write += input.ConsumeIntegralInRange(0, 3);
      const double delay = 0.001 * input.ConsumeIntegral<std::uint8_t>();
      const auto length = input.ConsumeIntegral<std::uint8_t>();
      port_->AfterWrite(write, input.ConsumeBytesAsString(length), delay);
    }
  }

  Controller& C() { return *controller_; }
  testing::ScriptedPort& Port() { return *port_; }
  VirtualClock& Clock() { return *clock_; }
  testing::ScriptedUserInterface& Ui() { return *ui_; }

 private:
  std::shared_ptr<VirtualClock> clock_;
  std::shared_ptr<testing::ScriptedUserInterface> ui_;
  testing::ScriptedPort* port_ = nullptr;
  std::unique_ptr<Controller> controller_;
};

}  // namespace brellix::fuzzing
