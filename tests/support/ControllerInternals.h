// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include "link/ControllerImpl.h"

namespace brellix {

// Reads a Controller's private state in tests.
struct ControllerInternals {
  static std::int32_t DataMode(const Controller& c) { return ImplOf(c).dataMode; }
  static bool Streaming(const Controller& c) { return ImplOf(c).streaming; }
  static void SetStreaming(Controller& c, bool value) { ImplOf(c).streaming = value; }
  static void SetDataMode(Controller& c, std::int32_t value) { ImplOf(c).dataMode = value; }
  static std::int32_t ControllerVersionFlag(const Controller& c) {
    return ImplOf(c).controllerVersionFlag;
  }
  // The generation as a restart would have told it.
  static void SetControllerVersionFlag(Controller& c, std::int32_t v) {
    ImplOf(c).controllerVersionFlag = v;
    ImplOf(c).generationKnown = true;
  }
};

}  // namespace brellix
