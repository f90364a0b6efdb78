// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brellix/UserInterface.h"

namespace brellix::testing {

// A user interface for tests: records every box, dialog and progress update in order, and
// answers from queues. An unanswered Yes/No question answers No; an unanswered dialog chooses
// no file.
class ScriptedUserInterface : public UserInterface {
 public:
  struct Event {
    std::string kind;  // "box", "open", "progress"
    std::string text;  // box text, dialog filter, or progress step
    std::string title;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    int flags = 0;
  };

  void AnswerNext(MessageAnswer answer) { answers_.push_back(answer); }
  void ChooseNext(std::optional<std::string> path) { files_.push_back(std::move(path)); }

  const std::vector<Event>& Events() const { return events_; }
  std::vector<Event> Boxes() const;
  std::size_t Yields() const { return yields_; }

  MessageAnswer MessageBox(const std::string& text, const std::string& title,
                           MessageButtons buttons, MessageIcon icon) override;
  std::optional<std::string> OpenFile(const std::string& filter, const std::string& title,
                                      int flags) override;
  std::unique_ptr<ProgressView> CreateProgressView() override;
  void Yield() override;
  // At the `occurrence`-th Yield while the progress label reads `label`, runs `action` once: a
  // host that handles its own events there (a Stop button, Ctrl-C) and asks the controller to
  // stop. Several may wait; each counts its own label.
  void AtYield(std::string label, int occurrence, std::function<void()> action);

  // Progress views record into the same event list.
  void Record(Event e) {
    if (e.kind == "progress" && e.text == "label") label_ = e.title;
    events_.push_back(std::move(e));
  }

 private:
  std::vector<Event> events_;
  std::deque<MessageAnswer> answers_;
  std::deque<std::optional<std::string>> files_;
  std::size_t yields_ = 0;
  struct YieldAction {
    std::string label;
    int occurrence;
    std::function<void()> action;
  };
  std::vector<YieldAction> atYield_;
  std::string label_;  // the progress label last set
};

}  // namespace brellix::testing
