// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "brellix/UserInterface.h"
#include "dashboard/Uploads.h"

namespace brellix::cli::dashboard {

// A message box or an open-file dialog that a controller's thread puts to the page.
struct PageQuestion {
  std::uint64_t id = 0;
  int station = 0;
  bool file = false;  // an open-file dialog; otherwise a message box
  std::string text;   // the box's text
  std::string title;
  MessageButtons buttons = MessageButtons::Ok;
  MessageIcon icon = MessageIcon::None;
  std::string filter;  // the dialog's "Label|pattern"
  int flags = 0;
};

struct PageAnswer {
  MessageAnswer button = MessageAnswer::Ok;
  std::optional<std::string> file;  // the dialog's choice; nothing: none
  // The file the page sent for the dialog, kept while the controller may still read it.
  std::shared_ptr<const UploadedFile> upload;
};

// What a long transfer shows: its caption, the current step and the bar.
struct PageProgress {
  std::string caption;
  std::string label;
  float minimum = 0;
  float maximum = 100;
  float value = 0;
};

// Everything the page is asked and shown on behalf of the controllers: the questions that wait
// for the writing tab's answer and the progress of each controller's long transfer. The
// controllers' threads ask and block; the server's threads read and answer.
class PageBoard {
 public:
  // `changed` is called (outside the lock) whenever a question or progress comes or goes.
  explicit PageBoard(std::function<void()> changed);

  // Blocks until the page answers, `timeoutSeconds` pass or the dashboard stops; nothing
  // when no answer came.
  std::optional<PageAnswer> Ask(PageQuestion question, double timeoutSeconds);
  // False when no such question waits (answered already, given up, or never asked).
  bool Answer(std::uint64_t id, const PageAnswer& answer);
  std::optional<PageQuestion> Find(std::uint64_t id) const;
  std::vector<PageQuestion> Questions() const;

  void ShowProgress(int station, const PageProgress& progress);
  void HideProgress(int station);
  std::map<int, PageProgress> Progress() const;

  // Every waiting question ends without an answer, and so does every later one, at once.
  void Shutdown();

 private:
  struct Waiting {
    PageQuestion question;
    std::optional<PageAnswer> answer;
  };

  std::function<void()> changed_;
  mutable std::mutex mutex_;
  std::condition_variable answered_;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, Waiting> waiting_;
  std::map<int, PageProgress> progress_;
  bool shutdown_ = false;
};

}  // namespace brellix::cli::dashboard
