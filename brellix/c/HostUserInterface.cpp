// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "HostUserInterface.h"

#include <algorithm>
#include <utility>

#include "brellix/ProgressView.h"

namespace brellix::c {
namespace {

// A transfer's progress bar as the host's callback sees it: the step's label (or the transfer's
// name) and the share of the bar that is done. The bar's value is kept, since transfers read it
// back.
class CallbackProgressView : public ProgressView {
 public:
  CallbackProgressView(brellix_progress_fn callback, void* user)
      : callback_(callback), user_(user) {}

  void SetCaption(const std::string& caption) override { caption_ = caption; }
  void SetLabel(const std::string& text) override {
    label_ = text;
    Tell();
  }
  void SetMinimum(float value) override { minimum_ = value; }
  void SetMaximum(float value) override { maximum_ = value; }
  void SetValue(float value) override {
    value_ = value;
    Tell();
  }
  float Value() const override { return value_; }
  void Close() override {}

 private:
  void Tell() {
    if (callback_ == nullptr) return;
    double fraction = 0.0;
    if (maximum_ > minimum_) {
      fraction =
          std::clamp((static_cast<double>(value_) - minimum_) / (maximum_ - minimum_), 0.0, 1.0);
    }
    // A step without a label of its own is told by the transfer's name.
    callback_(user_, label_.empty() ? caption_.c_str() : label_.c_str(), fraction);
  }

  brellix_progress_fn callback_;
  void* user_;
  std::string caption_;
  std::string label_;
  float minimum_ = 0, maximum_ = 100, value_ = 0;
};

}  // namespace

HostUserInterface::HostUserInterface() {
  Answers();
}

void HostUserInterface::Answers() {
  answers_ = HeadlessUserInterface(policy_);
}

void HostUserInterface::AnswerYes(bool yes) {
  policy_.answerYes = yes;
  Answers();
}

void HostUserInterface::RepairFile(std::optional<std::string> path) {
  policy_.openFile = std::move(path);
  Answers();
}

void HostUserInterface::MessageCallback(brellix_message_fn callback, void* user) {
  messageCallback_ = callback;
  messageUser_ = callback != nullptr ? user : nullptr;
}

MessageAnswer HostUserInterface::MessageBox(const std::string& text, const std::string& title,
                                            MessageButtons buttons, MessageIcon icon) {
  if (messageCallback_ == nullptr) return answers_->MessageBox(text, title, buttons, icon);
  const bool yesNo = buttons == MessageButtons::YesNo;
  const std::int32_t answer =
      messageCallback_(messageUser_, text.c_str(), title.empty() ? "Brellix" : title.c_str(),
                       yesNo ? BRELLIX_BUTTONS_YES_NO : BRELLIX_BUTTONS_OK);
  // Anything but a Yes to a question is a No: a declined question does the safe thing.
  if (!yesNo) return MessageAnswer::Ok;
  return answer == BRELLIX_ANSWER_YES ? MessageAnswer::Yes : MessageAnswer::No;
}

std::optional<std::string> HostUserInterface::OpenFile(const std::string& filter,
                                                       const std::string& title, int flags) {
  return answers_->OpenFile(filter, title, flags);
}

std::unique_ptr<ProgressView> HostUserInterface::CreateProgressView() {
  return std::make_unique<CallbackProgressView>(progressCallback_, progressUser_);
}

HostUserInterface::ProgressScope::ProgressScope(HostUserInterface& ui, brellix_progress_fn callback,
                                                void* user)
    : ui_(ui) {
  ui_.progressCallback_ = callback;
  ui_.progressUser_ = user;
}

HostUserInterface::ProgressScope::~ProgressScope() {
  ui_.progressCallback_ = nullptr;
  ui_.progressUser_ = nullptr;
}

}  // namespace brellix::c
