// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <memory>
#include <string>

#include "sim/ControllerModel.h"
#include "sim/SimOptions.h"

namespace brellix::sim {

// Makes brellix::Port open names of the form "sim:OPTIONS" ("sim:firmware=5.20,loaded") on an
// in-process simulated controller that keeps its time with the port's clock. Besides the
// controller's options (sim/SimOptions.h) the name may hold the port's own (the table below).
// The environment's BRELLIX_SIM_LINE, when set, is the line model of every such port whose name
// names none ("uart", "usb:16": sim/LineModel.h).
void RegisterSimBackend();

// The options of the in-process port itself, which brellix-sim has no use for: the controller
// kept in a file between programs, a signal sent to the program at a chosen byte.
const std::vector<SimOptionInfo>& SimPortOptionTable();

// The next "sim:" port opened serves `model` instead of a new one, whatever options its name
// holds: the same controller found again, as when a pulled cable is plugged in again.
void ServeOnNextOpen(std::shared_ptr<ControllerModel> model);

// The model behind the sim port opened last (null before the first), so tests and tools can
// change the load or look at the controller's state.
std::shared_ptr<ControllerModel> LastSimModel();

}  // namespace brellix::sim
