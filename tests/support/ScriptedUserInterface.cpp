// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "ScriptedUserInterface.h"

namespace brellix::testing {
namespace {

// Boxes, file dialogs and progress steps land in one event list, so a test can check their order
// across kinds. A progress view forwards its steps to Record, which also remembers the last label.
// Yield compares that label with the waiting actions to decide whether a test's callback runs.
class RecordingProgressView : public ProgressView {
 public:
  explicit RecordingProgressView(ScriptedUserInterface& ui) : ui_(ui) {}
  void SetCaption(const std::string& caption) override { Note("caption", caption); }
  void SetLabel(const std::string& text) override { Note("label", text); }
  void SetMinimum(float value) override { Note("minimum", std::to_string(value)); }
  void SetMaximum(float value) override { Note("maximum", std::to_string(value)); }
  // The value is kept but not recorded, so value updates add no events.
  void SetValue(float value) override { value_ = value; }
  float Value() const override { return value_; }
  void Close() override { Note("close", ""); }

 private:
  void Note(const std::string& what, const std::string& text) {
    // The step goes into text and its content into title, which is where Record looks for a new
    // label.
    ui_.Record({"progress", what, text, MessageButtons::Ok, MessageIcon::None, 0});
  }
  ScriptedUserInterface& ui_;
  float value_ = 0;
};

}  // namespace

std::vector<ScriptedUserInterface::Event> ScriptedUserInterface::Boxes() const {
  std::vector<Event> boxes;
  for (const auto& e : events_)
    if (e.kind == "box") boxes.push_back(e);
  return boxes;
}

MessageAnswer ScriptedUserInterface::MessageBox(const std::string& text, const std::string& title,
                                                MessageButtons buttons, MessageIcon icon) {
  events_.push_back({"box", text, title, buttons, icon, 0});
  // A box with only an Ok button leaves the answer queue untouched, so queued answers go to boxes
  // that offer a choice.
  if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
  if (answers_.empty()) return MessageAnswer::No;
  MessageAnswer a = answers_.front();
  answers_.pop_front();
  return a;
}

std::optional<std::string> ScriptedUserInterface::OpenFile(const std::string& filter,
                                                           const std::string& title, int flags) {
  events_.push_back({"open", filter, title, MessageButtons::Ok, MessageIcon::None, flags});
  if (files_.empty()) return std::nullopt;
  auto f = files_.front();
  files_.pop_front();
  return f;
}

void ScriptedUserInterface::Yield() {
  ++yields_;
  for (auto it = atYield_.begin(); it != atYield_.end(); ++it) {
    // The label is compared first, so a count falls only while its own label is set. With
    // occurrence 3, two matching calls leave 2 and 1, and the third reaches 0 and runs the action.
    if (it->label != label_ || --it->occurrence > 0) continue;
    // The action is moved out and its entry erased before the call, because the action may itself
    // call AtYield, which can invalidate the iterator. At most one action runs per Yield.
    std::function<void()> action = std::move(it->action);
    atYield_.erase(it);
    action();
    return;
  }
}

void ScriptedUserInterface::AtYield(std::string label, int occurrence,
                                    std::function<void()> action) {
  atYield_.push_back({std::move(label), occurrence, std::move(action)});
}

std::unique_ptr<ProgressView> ScriptedUserInterface::CreateProgressView() {
  // The view keeps a reference to this object and must not outlive it.
  return std::make_unique<RecordingProgressView>(*this);
}

}  // namespace brellix::testing
