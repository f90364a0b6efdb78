// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include "link/ControllerImpl.h"

namespace brellix {

// Reads a Controller's private state in tests.
struct ControllerInternals {
  static std::int32_t DataMode(const Controller& c) { return ImplOf(c).DataMode(); }
  static bool Streaming(const Controller& c) { return ImplOf(c).streaming; }
  static void SetStreaming(Controller& c, bool value) { ImplOf(c).streaming = value; }
  static void SetDataMode(Controller& c, std::int32_t value) {
    ImplOf(c).dataMode = static_cast<brellix::DataMode>(value);
  }
  static std::int32_t ControllerVersionFlag(const Controller& c) {
    return ImplOf(c).generation.ControllerVersion();
  }
  // The generation as a restart would have told it.
  static void SetControllerVersionFlag(Controller& c, std::int32_t v) {
    ImplOf(c).generation.sixteenBitMatrix = v != 0;
    ImplOf(c).generation.known = true;
  }
};

}  // namespace brellix
