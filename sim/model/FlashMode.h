// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <set>
#include <string>

namespace brellix::sim {

// Where the controller's update dialogue stands, between the bytes that arrive.
struct FlashDialogue {
  std::string line;               // the line being received, echoed as it comes
  std::string blockCode;          // of the "FW" line being received, once its code has come
  int echoFaults = 0;             // wrong echoes still to give in that line
  std::set<std::string> faulted;  // blocks whose first "FW" line had its faults
  bool locked = false;            // after the start block: reading back needs the code again
};

}  // namespace brellix::sim
