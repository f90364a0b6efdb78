// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "brellix/TerminalUserInterface.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "ui/Console.h"
#include "ui/SilentProgressView.h"

namespace brellix {

// Shared by the interface and the console progress views it creates, which is why it is held by
// shared_ptr: a view can still use it after the interface is gone. barDrawn is true while the
// cursor stands on a line that holds a bar.
struct TerminalLine {
  bool barDrawn = false;
  std::string last;  // the text of the bar last drawn
};

namespace {

constexpr int kMaxTries = 3;

std::string Heading(const std::string& title) {
  return title.empty() ? "Brellix" : title;
}

std::string Trim(const std::string& text) {
  auto first =
      std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
  auto last = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) {
                return std::isspace(c);
              }).base();
  // For text of nothing but white space, first is the end and last the beginning, so the
  // comparison fails and the result is empty.
  return first < last ? std::string(first, last) : std::string();
}

std::string Lower(std::string text) {
  // tolower is undefined for negative values, so each byte passes through unsigned char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The bar of a long transfer, redrawn in place on standard error.
class TerminalProgressView : public ProgressView {
 public:
  explicit TerminalProgressView(std::shared_ptr<TerminalLine> line) : line_(std::move(line)) {}
  void SetCaption(const std::string& caption) override {
    caption_ = caption;
    Draw();
  }
  void SetLabel(const std::string& text) override {
    label_ = text;
    Draw();
  }
  void SetMinimum(float value) override { minimum_ = value; }
  void SetMaximum(float value) override { maximum_ = value; }
  void SetValue(float value) override {
    value_ = value;
    Draw();
  }
  float Value() const override { return value_; }
  void Close() override {
    if (line_->barDrawn) ui::WriteToStandardError("\n");
    // Clearing the flag keeps the destructor's call, after an explicit Close, from writing a
    // second line end.
    line_->barDrawn = false;
    line_->last.clear();
    closed_ = true;
  }
  ~TerminalProgressView() override { Close(); }

 private:
  void Draw() {
    if (closed_) return;
    constexpr int kWidth = 30;
    double span = maximum_ - minimum_;
    // An empty or reversed range counts as 0, which avoids a division by zero, and a value outside
    // the range is clamped to its ends. In the default range 0 to 100 the value 50 gives 0.5, so
    // 15 of the 30 cells and 50%.
    double part = span > 0 ? std::clamp((value_ - minimum_) / span, 0.0, 1.0) : 0.0;
    // Rounding down keeps the full bar and 100% for the maximum itself: 99.9 of 100 shows 29 cells
    // and 99%.
    int filled = static_cast<int>(std::floor(part * kWidth));
    int percent = static_cast<int>(std::floor(part * 100));
    std::string line;
    if (!caption_.empty()) line += caption_ + ": ";
    line += "[" + std::string(static_cast<std::size_t>(filled), '#') +
            std::string(static_cast<std::size_t>(kWidth - filled), '-') + "] " +
            std::to_string(percent) + "%";
    if (!label_.empty()) line += "  " + label_;
    // A line longer than the terminal would wrap, and the next redraw would start on the
    // wrong line.
    const int columns = ui::StandardErrorColumns();
    // At 80 columns a line of 80 bytes or more is cut to 79, which leaves the last column free. A
    // width of 0, meaning unknown, leaves the line whole.
    if (columns > 1 && line.size() >= static_cast<std::size_t>(columns)) {
      line.resize(static_cast<std::size_t>(columns - 1));
    }
    if (line == line_->last) return;  // nothing new to show: spare the terminal
    line_->last = line;
    // The carriage return goes back to the start of the line and the escape sequence erases what a
    // longer earlier bar would leave behind.
    ui::WriteToStandardError("\r\033[K" + line);
    line_->barDrawn = true;
  }

  std::shared_ptr<TerminalLine> line_;
  std::string caption_, label_;
  double minimum_ = 0, maximum_ = 100, value_ = 0;
  bool closed_ = false;
};

// Progress for a log: each new step label on a line of its own.
class StepLinesView : public SilentProgressView {
 public:
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  void SetLabel(const std::string& text) override {
    // A label set again unchanged adds no line to the log.
    if (text.empty() || text == label_) return;
    label_ = text;
    ui::WriteToStandardError((caption_.empty() ? "" : caption_ + ": ") + text + "\n");
  }

 private:
  std::string caption_, label_;
};

}  // namespace

TerminalUserInterface::TerminalUserInterface(HeadlessPolicy policy, bool askTerminal)
    : policy_(std::move(policy)),
      askTerminal_(askTerminal),
      line_(std::make_shared<TerminalLine>()) {}

void TerminalUserInterface::Say(const std::string& text) {
  // A box shown while a bar is drawn takes the bar's line; the bar comes back below it.
  if (line_->barDrawn) {
    ui::WriteToStandardError("\r\033[K");
    line_->barDrawn = false;
    // Without this, Draw would take an unchanged bar for one still on the screen and skip it.
    line_->last.clear();
  }
  ui::WriteToStandardError(text);
}

TerminalUserInterface::~TerminalUserInterface() = default;

std::optional<std::string> TerminalUserInterface::AskTerminal(const std::string& prompt) {
  // No permission to ask, no console and no answer in time all look the same to the callers, which
  // then stop asking.
  if (!askTerminal_) return std::nullopt;
  return ui::AskAtConsole(prompt, kAnswerTimeoutSeconds);
}

MessageAnswer TerminalUserInterface::MessageBox(const std::string& text, const std::string& title,
                                                MessageButtons buttons, MessageIcon) {
  if (buttons != MessageButtons::YesNo) {
    Say(Heading(title) + ": " + text + "\n");
    return MessageAnswer::Ok;
  }
  // The policy's answer is used for an empty reply, for a console that gives no answer, and after
  // three replies that are neither yes nor no. The capital letter in the prompt shows which answer
  // it is.
  const MessageAnswer fallback = policy_.answerYes ? MessageAnswer::Yes : MessageAnswer::No;
  std::string prompt = Heading(title) + ": " + text + (policy_.answerYes ? " [Y/n] " : " [y/N] ");
  for (int attempt = 0; attempt < kMaxTries; ++attempt) {
    std::optional<std::string> typed = AskTerminal(prompt);
    if (!typed) break;
    std::string answer = Lower(Trim(*typed));
    if (answer.empty()) return fallback;
    if (answer == "y" || answer == "yes") return MessageAnswer::Yes;
    if (answer == "n" || answer == "no") return MessageAnswer::No;
    prompt = "Please answer yes or no" + std::string(policy_.answerYes ? " [Y/n] " : " [y/N] ");
    // The loop is left here after the third unusable reply, so the line below it is written only
    // when AskTerminal returned nothing.
    if (attempt + 1 == kMaxTries) return fallback;
  }
  Say(Heading(title) + ": " + text + (fallback == MessageAnswer::Yes ? " -> Yes\n" : " -> No\n"));
  return fallback;
}

std::optional<std::string> TerminalUserInterface::OpenFile(const std::string& filter,
                                                           const std::string& title, int flags) {
  const bool mustExist = (flags & kFileMustExist) != 0;
  if (policy_.openFile) {
    Say(Heading(title) + ": " + *policy_.openFile + "\n");
    return policy_.openFile;
  }
  std::string prompt = Heading(title) + " (" + Trim(filter) + "), file name or empty for none: ";
  for (int attempt = 0; attempt < kMaxTries; ++attempt) {
    std::optional<std::string> typed = AskTerminal(prompt);
    if (!typed) break;
    std::string path = Trim(*typed);
    // An empty reply is a decision for no file and ends the request, whereas a name that is not
    // found is asked for again.
    if (path.empty()) return std::nullopt;
    if (!mustExist || ui::IsRegularFile(path)) return path;
    prompt = "No file " + path + "; file name or empty for none: ";
  }
  // Reached when the console gave no answer or after three names that are not regular files.
  Say(Heading(title) + ": no file given\n");
  return std::nullopt;
}

std::unique_ptr<ProgressView> TerminalUserInterface::CreateProgressView() {
  // The bar needs the shared line so that Say can clear it; StepLinesView ends each line it writes
  // and so has nothing to clear.
  if (ui::StandardErrorIsConsole()) return std::make_unique<TerminalProgressView>(line_);
  return std::make_unique<StepLinesView>();
}

}  // namespace brellix
