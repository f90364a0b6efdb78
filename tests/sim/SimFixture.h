// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "sim/ControllerModel.h"
#include "sim/SimOptions.h"

namespace brellix::sim::testing {

inline constexpr char kAck = 6;
inline constexpr char kNak = 21;

// A simulated controller on virtual time: each exchange sends bytes at the current time and
// collects what is due a little later.
class SimFixture : public ::testing::Test {
 protected:
  void Make(std::string_view options) {
    model = std::make_unique<ControllerModel>(ParseSimOptions(options));
    now = 0.0;
  }

  std::string Exchange(std::string_view bytes, double wait = 0.01) {
    model->Receive(bytes, now);
    return Collect(wait);
  }

  std::string Collect(double wait) {
    now += wait;
    return model->TakeOutput(now);
  }

  // Restarts the controller and drops the banner.
  std::string Restart() { return Exchange("\x17", 0.5); }

  // Sends the unlock code and drops its reply.
  void Unlock() { Exchange("KVM3158926\r"); }

  static std::string Value(std::string_view text, std::string_view nl = "\r\n") {
    return std::string(1, kAck) + std::string(text) + std::string(nl) + std::string(1, kAck) +
           std::string(nl) + ">";
  }
  static std::string Plain(std::string_view nl = "\r\n") {
    return std::string(1, kAck) + std::string(nl) + ">";
  }

  // The echo of a line as the controller sends it now: an LF after the CR while line feeds are
  // on and records are ASCII.
  std::string Echo(std::string_view line) const {
    bool lf = model->State().run.lineFeeds && !model->State().binary;
    return std::string(line) + (lf ? "\r\n" : "\r");
  }

  std::unique_ptr<ControllerModel> model = std::make_unique<ControllerModel>();
  double now = 0.0;
};

}  // namespace brellix::sim::testing
