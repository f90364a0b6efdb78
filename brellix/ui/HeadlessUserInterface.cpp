// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <cstdio>

#include "brellix/UserInterface.h"
#include "ui/SilentProgressView.h"

namespace brellix {
namespace {

// For runs without a person: every box goes to standard error with the answer it was given.
class Headless : public UserInterface {
 public:
  explicit Headless(HeadlessPolicy policy) : policy_(std::move(policy)) {}

  MessageAnswer MessageBox(const std::string& text, const std::string& title,
                           MessageButtons buttons, MessageIcon) override {
    MessageAnswer answer = MessageAnswer::Ok;
    // Only a YesNo box consults the policy; a box with other buttons is answered Ok.
    if (buttons == MessageButtons::YesNo)
      answer = policy_.answerYes ? MessageAnswer::Yes : MessageAnswer::No;
    std::fprintf(stderr, "[%s] %s%s\n", title.empty() ? "Brellix" : title.c_str(), text.c_str(),
                 buttons == MessageButtons::YesNo
                     ? (answer == MessageAnswer::Yes ? " -> Yes" : " -> No")
                     : "");
    return answer;
  }

  std::optional<std::string> OpenFile(const std::string& filter, const std::string& title,
                                      int) override {
    if (policy_.openFile) {
      std::fprintf(stderr, "[%s] %s -> %s\n", title.c_str(), filter.c_str(),
                   policy_.openFile->c_str());
    } else {
      std::fprintf(stderr, "[%s] %s -> no file given\n", title.c_str(), filter.c_str());
    }
    // With no file in the policy the empty optional itself is the reply, the same result the
    // terminal version gives when the person enters nothing.
    return policy_.openFile;
  }

  std::unique_ptr<ProgressView> CreateProgressView() override {
    return std::make_unique<SilentProgressView>();
  }

  void Yield() override {}

 private:
  HeadlessPolicy policy_;
};

}  // namespace

std::shared_ptr<UserInterface> HeadlessUserInterface(HeadlessPolicy policy) {
  return std::make_shared<Headless>(std::move(policy));
}

}  // namespace brellix
