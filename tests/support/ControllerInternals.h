#pragma once

#include "brellix/Controller.h"

namespace brellix {

// Reads a Controller's private state in tests.
struct ControllerInternals {
  static std::int32_t DataMode(const Controller& c) { return c.dataMode; }
  static bool Streaming(const Controller& c) { return c.streaming; }
  static void SetStreaming(Controller& c, bool value) { c.streaming = value; }
  static void SetDataMode(Controller& c, std::int32_t value) { c.dataMode = value; }
  static std::int32_t ControllerVersionFlag(const Controller& c) { return c.controllerVersionFlag; }
  // The generation as a restart would have told it.
  static void SetControllerVersionFlag(Controller& c, std::int32_t v) {
    c.controllerVersionFlag = v;
    c.generationKnown = true;
  }
};

}  // namespace brellix
