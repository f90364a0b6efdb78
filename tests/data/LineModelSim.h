// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "ScriptedUserInterface.h"
#include "brellix/Controller.h"
#include "brellix/Port.h"
#include "brellix/VirtualClock.h"
#include "sim/SimBackend.h"

namespace brellix::testing {

// Every line the controller's bytes may come over: whole, as on a pseudo-terminal; one at a
// time from a UART; in packets from a USB adapter; with a pause before each from a slow one.
inline constexpr const char* kLineModels[] = {"whole", "uart", "usb:1", "usb:16", "slow:0.5"};

// A controller in process on the virtual clock, against the simulated controller behind the
// line model of the test's parameter.
class LineModelSim : public ::testing::TestWithParam<const char*> {
 protected:
  LineModelSim()
      : clock(std::make_shared<VirtualClock>(10.0)), ui(std::make_shared<ScriptedUserInterface>()) {
    sim::RegisterSimBackend();
    controller = std::make_unique<Controller>(std::make_unique<Port>(clock), clock, ui);
  }

  // Opens the simulated controller with `options` (the text form of a sim: port), restarted
  // when `reset`.
  void Open(const std::string& options, bool reset = true) {
    controller->ResetOnOpen(reset);
    controller->OpenPort("sim:line=" + std::string(GetParam()) +
                         (options.empty() ? "" : "," + options));
    model = sim::LastSimModel();
    ASSERT_NE(model, nullptr);
  }

  std::array<std::int32_t, 6> Fields() {
    return {controller->Fx(), controller->Fy(), controller->Fz(),
            controller->Tx(), controller->Ty(), controller->Tz()};
  }

  std::shared_ptr<VirtualClock> clock;
  std::shared_ptr<ScriptedUserInterface> ui;
  std::unique_ptr<Controller> controller;
  std::shared_ptr<sim::ControllerModel> model;
};

}  // namespace brellix::testing
