// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The Controller over a real pseudo-terminal: the device backend under the transaction.
#include <gtest/gtest.h>

#include <thread>

#include "PtyPair.h"
#include "automation/Error.h"
#include "brellix/Controller.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/Port.h"

namespace brellix::testing {
namespace {

TEST(ControllerOverPty, DeviceThatDoesNotExistFailsToOpen) {
  Controller controller;
  controller.ResetOnOpen(false);
  try {
    controller.OpenPort("/dev/brellix-no-such-device", "");
    FAIL() << "opened a device that does not exist";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.Number(), errc::kOpenFailed);
    EXPECT_EQ(e.Description(),
              "Open Failed on /dev/brellix-no-such-device. There is no such device.");
    EXPECT_EQ(e.Detail(), "There is no such device.");
  }
  EXPECT_FALSE(controller.IsPortOpen());
}

TEST(ControllerOverPty, CommandTransactionOverAPseudoTerminal) {
  PtyPair pty;
  Controller controller;
  controller.ResetOnOpen(false);
  controller.OpenPort(pty.DeviceName(), "9600,n,8,1");

  // The controller's side: echo the line, acknowledge, answer a query in two bursts.
  std::thread device([&] {
    std::string line = pty.Receive(3);
    pty.Send(line + "\x06\r\n>");
    line = pty.Receive(3);
    pty.Send(line +
             "\x06"
             "SF 1000\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pty.Send("\x06\r\n>");
  });
  EXPECT_EQ(controller.SendCommand("SB"), "SB\r\x06\r\n>");
  EXPECT_EQ(controller.SendCommand("SF"), "SF\r\x06SF 1000\r\n\x06\r\n>");
  device.join();

  // A controller that stays silent is reported once the time-out passes.
  controller.TimeOut(0.05);
  try {
    controller.SendCommand("SB");
    FAIL() << "a silent line gave a reply";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.Number(), errc::kNotResponding);
    EXPECT_EQ(e.Description(), "The Controller is Off or Not Responding");
  }
}

}  // namespace
}  // namespace brellix::testing
