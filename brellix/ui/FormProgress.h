// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "brellix/ProgressView.h"
#include "brellix/UserInterface.h"

namespace brellix::ui {

// The progress window of a long transfer: a caption, a label naming the current step and a
// bar, shown through the user interface's progress view. The member that starts a transfer
// creates one, shows it with the transfer to run, and drops it; a form is never used twice.
// Which transfer it runs is the caller's: the form knows none of them.
class FormProgress {
 public:
  // What a form runs: one long transfer, which shows its steps on the form's label and bar.
  using Operation = std::function<void(ProgressView& progress)>;

  explicit FormProgress(UserInterface& ui);
  ~FormProgress();
  FormProgress(const FormProgress&) = delete;
  FormProgress& operator=(const FormProgress&) = delete;

  void Caption(const std::string& caption);
  // Captions the window `caption`, runs `operation` and closes the window, whatever the
  // outcome; a failure inside the operation reaches the caller unchanged.
  void Show(const std::string& caption, const Operation& operation);

 private:
  std::unique_ptr<ProgressView> view_;
  bool shown_ = false;
};

}  // namespace brellix::ui
