// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "brellix/UserInterface.h"
#include "brellix/brellix.h"

namespace brellix::c {

// What the library asks of a C host, and the progress it shows: a message callback when the
// host gave one, the host's standing answers otherwise; progress goes to the callback of the
// transfer that runs, if it gave one.
class HostUserInterface : public UserInterface {
 public:
  HostUserInterface();

  void AnswerYes(bool yes);
  void RepairFile(std::optional<std::string> path);
  void MessageCallback(brellix_message_fn callback, void* user);

  MessageAnswer MessageBox(const std::string& text, const std::string& title,
                           MessageButtons buttons, MessageIcon icon) override;
  std::optional<std::string> OpenFile(const std::string& filter, const std::string& title,
                                      int flags) override;
  std::unique_ptr<ProgressView> CreateProgressView() override;
  void Yield() override {}

  // Progress of the transfers started while it lives goes to `callback` (which may be null).
  class ProgressScope {
   public:
    ProgressScope(HostUserInterface& ui, brellix_progress_fn callback, void* user);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

   private:
    HostUserInterface& ui_;
  };

 private:
  void Answers();

  HeadlessPolicy policy_;
  std::shared_ptr<UserInterface> answers_;
  brellix_message_fn messageCallback_ = nullptr;
  void* messageUser_ = nullptr;
  brellix_progress_fn progressCallback_ = nullptr;
  void* progressUser_ = nullptr;
};

}  // namespace brellix::c
