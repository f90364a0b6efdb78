// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConfigFixture.h"
#include "ScriptedPort.h"
#include "ScriptedUserInterface.h"
#include "brellix/VirtualClock.h"
#include "calibration/CalTransfer.h"

namespace brellix::testing {

// One exchange of a scripted transfer: what the host sends, and what the controller answers
// once it has (nothing for the host's acknowledgements).
struct Exchange {
  std::string sent;
  std::string reply;
  double delay = 0.0;
};

// The labels the progress views of `ui` showed, in order.
inline std::vector<std::string> LabelsShown(const ScriptedUserInterface& ui) {
  std::vector<std::string> labels;
  for (const auto& e : ui.Events()) {
    if (e.kind == "progress" && e.text == "label") labels.push_back(e.title);
  }
  return labels;
}

// A transfer context on a scripted port and the virtual clock, with a progress view that
// records its labels into the scripted user interface.
class TransferFixture : public ::testing::Test {
 protected:
  TransferFixture()
      : clock(std::make_shared<VirtualClock>(10.0)),
        port(clock),
        transfer(*clock, ui, {}, &interruption),
        view(ui.CreateProgressView()) {
    transfer.BindCalPort(port);
    transfer.statusLabel = view.get();
  }

  // Scripts the controller's side: each reply comes once everything sent since the previous
  // reply has been written, so the host's acknowledgements ride with the byte after them.
  void Script(const std::vector<Exchange>& exchanges) { Script(port, exchanges); }
  static void Script(ScriptedPort& line, const std::vector<Exchange>& exchanges) {
    std::string pending;
    for (const Exchange& e : exchanges) {
      pending += e.sent;
      if (e.reply.empty()) continue;
      line.On(pending, e.reply, e.delay);
      pending.clear();
    }
  }

  static std::string Sent(const std::vector<Exchange>& exchanges) {
    std::string all;
    for (const Exchange& e : exchanges) all += e.sent;
    return all;
  }

  // The labels the view showed, in order.
  std::vector<std::string> Labels() const { return LabelsShown(ui); }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : ui.Boxes()) texts.push_back(box.text);
    return texts;
  }

  std::shared_ptr<VirtualClock> clock;
  ScriptedPort port;
  ScriptedUserInterface ui;
  // The host's request to stop, which the transfer takes (Controller::Interrupt).
  Interruption interruption;
  calibration::CalTransfer transfer;
  std::unique_ptr<ProgressView> view;
};

}  // namespace brellix::testing
