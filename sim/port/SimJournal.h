// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "sim/ControllerModel.h"

namespace brellix::sim {

// The simulated controller of a "sim:" port kept in a file between programs. The file holds the
// controller's options and, in order, every call the host made of it: the bytes it sent and the
// times it took output. A later program replays them into a new model and finds the controller
// as the last one left it, in its memory editor or its download mode if it was left there. Each
// entry is written whole, and flushed, before the call that made it returns, so a program that
// is killed leaves every byte it had sent.
class SimJournal {
 public:
  // Opens or creates the file and holds it, so that no second program drives the same
  // controller at once. A new file takes `options`; a file made with others refuses different
  // ones (none given takes the file's). Throws std::invalid_argument saying why it cannot.
  SimJournal(const std::string& path, const std::string& options);
  ~SimJournal();
  SimJournal(const SimJournal&) = delete;
  SimJournal& operator=(const SimJournal&) = delete;

  // The controller's options, as the file keeps them.
  const std::string& Options() const { return options_; }
  // Feeds what the file holds into `model`, a new one made with Options(); the output is
  // dropped, as a program that was gone did not read it. Returns the time of the last entry.
  double Replay(ControllerModel& model);

  void Received(double time, std::string_view bytes);
  void Took(double time);

 private:
  void Append(std::string entry);

  std::string path_;
  std::FILE* file_ = nullptr;
  std::string options_;
  std::string entries_;  // what was there, until replayed
};

}  // namespace brellix::sim
