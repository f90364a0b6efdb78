// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The command transaction's reply handling: SendCommand, and the members that read a value out
// of its reply, against a line that plays the fuzz input, in either data mode. An automation
// error is an answer; anything else (a crash, a hang, another exception, undefined behaviour) is
// a fault.
#include "ControllerInternals.h"
#include "FuzzLine.h"
#include "automation/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int member = input.ConsumeIntegralInRange(0, 11);
  const bool binary = input.ConsumeBool();
  brellix::fuzzing::FuzzLine line;
  brellix::Controller& c = line.C();
  brellix::ControllerInternals::SetDataMode(c, binary ? 1 : 0);
  line.Play(input);
  try {
    switch (member) {
      case 0:
        c.SendCommand("SF");
        break;
      case 1:
        c.SendCommand("SM1");  // monitoring on: a report may come inside the reply
        break;
      case 2:
        c.SendCommand("SB", 0.05);
        break;
      case 3:
        c.SampleFrequency();
        break;
      case 4:
        c.PeakFTData(1, true);
        break;
      case 5:
        c.CommFastLevel();
        break;
      case 6:
        c.ActiveFrame();
        c.FrameName();
        break;
      case 7:
        c.StartUpBuffer();
        break;
      case 8:
        c.SensorMonitoring();
        break;
      case 9:
        c.SensorAveraging();
        break;
      case 10:
        c.FilterClock();
        c.TempComp();
        break;
      case 11:
        c.EraseAllMonitorConditions();
        break;
    }
  } catch (const automation::Error&) {
  }
  return 0;
}
