// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ControllerInternals.h"
#include "ErrorOf.h"
#include "ScriptedPort.h"
#include "ScriptedUserInterface.h"
#include "automation/Error.h"
#include "brellix/Controller.h"
#include "brellix/VirtualClock.h"

namespace brellix::testing {

// A Controller on a scripted port and the virtual clock, opened without a reset.
class ControllerFixture : public ::testing::Test {
 protected:
  ControllerFixture()
      : clock(std::make_shared<VirtualClock>(100.0)),
        ui(std::make_shared<ScriptedUserInterface>()) {
    auto owned = std::make_unique<ScriptedPort>(clock);
    // Taken before the move, which leaves owned empty. The controller owns the port, so this
    // pointer must not be deleted or used after the controller is gone.
    port = owned.get();
    controller = std::make_unique<Controller>(std::move(owned), clock, ui);
    controller->ResetOnOpen(false);
  }

  void Open() { controller->OpenPort("test", ""); }

  std::shared_ptr<VirtualClock> clock;
  std::shared_ptr<ScriptedUserInterface> ui;
  ScriptedPort* port = nullptr;
  std::unique_ptr<Controller> controller;
};

}  // namespace brellix::testing
