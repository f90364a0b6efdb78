// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brellix/UserInterface.h"
#include "dashboard/PageBoard.h"

namespace brellix::cli::dashboard {

// The user interface of one controller of the dashboard: its message boxes and open-file
// dialogs are put to the page and answered there by the writing tab, and a long transfer shows
// its caption, label and bar in the page. A question that gets no answer within the time-out
// (or while the dashboard stops) takes the policy's answer (--yes, --no, --repair-file), as a
// run without a terminal would; a file given in the policy is taken without asking. Each box
// and its answer is also noted on standard error, for the record of the run.
class PageUserInterface : public UserInterface {
 public:
  PageUserInterface(int station, std::string port, PageBoard& board, HeadlessPolicy policy,
                    double answerTimeoutSeconds);

  MessageAnswer MessageBox(const std::string& text, const std::string& title,
                           MessageButtons buttons, MessageIcon icon) override;
  std::optional<std::string> OpenFile(const std::string& filter, const std::string& title,
                                      int flags) override;
  std::unique_ptr<ProgressView> CreateProgressView() override;
  // The controller's thread is not the page's: there is nothing to let run.
  void Yield() override {}

  // Lets go of the files the page sent for the dialogs so far, which are then removed: the
  // request they were chosen in has ended. Called on the controller's thread.
  void ReleaseUploads() { uploads_.clear(); }

 private:
  void Log(const std::string& title, const std::string& text, const std::string& outcome) const;

  int station_;
  std::string port_;
  PageBoard& board_;
  HeadlessPolicy policy_;
  double answerTimeoutSeconds_;
  std::vector<std::shared_ptr<const UploadedFile>> uploads_;
};

}  // namespace brellix::cli::dashboard
