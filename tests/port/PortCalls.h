// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "brellix/Port.h"

namespace brellix::testing {

// Each way a caller reads from, counts at or writes to a port, for the cases that hold for
// all of them alike.
struct PortCall {
  const char* name;
  std::function<void(Port&)> call;
};

inline std::vector<PortCall> PortCalls() {
  return {
      {"ReadByte", [](Port& p) { p.ReadByte(); }},
      {"Read", [](Port& p) { p.Read(5); }},
      {"ReadThrough",
       [](Port& p) {
         std::string into;
         p.ReadThrough(into, "\n", 100);
       }},
      {"WaitForInput", [](Port& p) { p.WaitForInput(1, 2.0, *RealClock()); }},
      {"InputCount", [](Port& p) { p.InputCount(); }},
      {"WriteString", [](Port& p) { p.WriteString("SF\r"); }},
      {"WriteChars", [](Port& p) { p.WriteChars("SF\r", 3); }},
      {"WriteByte", [](Port& p) { p.WriteByte(20); }},
  };
}

}  // namespace brellix::testing
