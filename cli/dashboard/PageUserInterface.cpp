// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/PageUserInterface.h"

#include <sys/stat.h>

#include "Output.h"

namespace brellix::cli::dashboard {
namespace {

// Carries a controller's dialogs and progress to the page through the PageBoard. MessageBox and
// OpenFile build a PageQuestion, block in Ask on the calling thread and turn the result, or the
// policy when none came, into a return value, with a log line for each outcome. Progress goes
// through a PageProgressView, which sends its whole state to the board on each change.
std::string Heading(const std::string& title) {
  return title.empty() ? "Brellix" : title;
}

const char* AnswerName(MessageAnswer answer) {
  return answer == MessageAnswer::Yes ? "Yes" : answer == MessageAnswer::No ? "No" : "OK";
}

// stat follows symbolic links, so a link to a regular file counts; a directory, or a path that
// cannot be examined, does not.
bool IsFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The bar of one controller's long transfer, shown in the page until it closes.
class PageProgressView : public ProgressView {
 public:
  // The bar appears at once, with the default range of 0 to 100, before any setter is called.
  PageProgressView(int station, PageBoard& board) : station_(station), board_(board) {
    board_.ShowProgress(station_, progress_);
  }
  ~PageProgressView() override { Close(); }

  void SetCaption(const std::string& caption) override {
    progress_.caption = caption;
    Show();
  }
  void SetLabel(const std::string& text) override {
    progress_.label = text;
    Show();
  }
  void SetMinimum(float value) override {
    progress_.minimum = value;
    Show();
  }
  void SetMaximum(float value) override {
    progress_.maximum = value;
    Show();
  }
  void SetValue(float value) override {
    progress_.value = value;
    Show();
  }
  float Value() const override { return progress_.value; }
  void Close() override {
    // The board keeps one bar per station, so a second Close, such as the destructor's after an
    // explicit one, could take down the bar of a newer view.
    if (closed_) return;
    closed_ = true;
    board_.HideProgress(station_);
  }

 private:
  void Show() {
    // A setter called after Close still stores its value but must not bring the bar back.
    if (!closed_) board_.ShowProgress(station_, progress_);
  }

  int station_;
  PageBoard& board_;
  PageProgress progress_;
  bool closed_ = false;
};

}  // namespace

PageUserInterface::PageUserInterface(int station, std::string port, PageBoard& board,
                                     HeadlessPolicy policy, double answerTimeoutSeconds)
    : station_(station),
      port_(std::move(port)),
      board_(board),
      policy_(std::move(policy)),
      answerTimeoutSeconds_(answerTimeoutSeconds) {}

void PageUserInterface::Log(const std::string& title, const std::string& text,
                            const std::string& outcome) const {
  Note("dashboard: " + port_ + ": " + Heading(title) + ": " + text + " -> " + outcome);
}

MessageAnswer PageUserInterface::MessageBox(const std::string& text, const std::string& title,
                                            MessageButtons buttons, MessageIcon icon) {
  PageQuestion question;
  question.station = station_;
  question.text = text;
  question.title = title;
  question.buttons = buttons;
  question.icon = icon;
  std::optional<PageAnswer> answer = board_.Ask(std::move(question), answerTimeoutSeconds_);
  MessageAnswer given = MessageAnswer::Ok;
  if (answer) {
    given = answer->button;
  } else if (buttons == MessageButtons::YesNo) {
    // Only a Yes/No box needs the policy; any other box without an answer counts as Ok.
    given = policy_.answerYes ? MessageAnswer::Yes : MessageAnswer::No;
  }
  Log(title, text,
      std::string(AnswerName(given)) +
          (answer ? " (answered in the page)" : " (no answer from the page)"));
  return given;
}

std::optional<std::string> PageUserInterface::OpenFile(const std::string& filter,
                                                       const std::string& title, int flags) {
  // The policy's file is returned as it stands, without a check that it exists, even if the flags
  // ask for one.
  if (policy_.openFile) {
    Log(title, filter, *policy_.openFile);
    return policy_.openFile;
  }
  PageQuestion dialog;
  dialog.station = station_;
  dialog.file = true;
  dialog.title = title;
  dialog.filter = filter;
  dialog.flags = flags;
  std::optional<PageAnswer> answer = board_.Ask(std::move(dialog), answerTimeoutSeconds_);
  if (!answer) {
    Log(title, filter, "no file (no answer from the page)");
    return std::nullopt;
  }
  // The file may have vanished between the page's choice and this thread waking, so it is checked
  // again here, but only when the dialog demands an existing file.
  if (answer->file && (flags & kFileMustExist) != 0 && !IsFile(*answer->file)) {
    Log(title, filter, "no file (the chosen one is gone)");
    return std::nullopt;
  }
  // The answer is local to this call. Without this reference the upload could be removed on
  // return, before the controller has opened the path it is given; ReleaseUploads ends the hold.
  if (answer->upload) uploads_.push_back(answer->upload);
  Log(title, filter,
      answer->upload ? "the file " + answer->upload->GivenName() + " sent from the page"
                     : "no file (chosen in the page)");
  // Holds nothing when the user closed the dialog without a choice.
  return answer->file;
}

std::unique_ptr<ProgressView> PageUserInterface::CreateProgressView() {
  // The view keeps a reference to the board, which must therefore outlive it.
  return std::make_unique<PageProgressView>(station_, board_);
}

}  // namespace brellix::cli::dashboard
