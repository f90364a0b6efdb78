// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "brellix/Export.h"
#include "brellix/UserInterface.h"

namespace brellix {

// What a progress bar drawn on the terminal left on its current line (TerminalUserInterface.cpp).
struct TerminalLine;

/// The user interface of a program run from a shell (the brellix command's).
///
/// Questions (Yes/No boxes) and open-file dialogs are put to the person at the terminal
/// (/dev/tty, so they work while standard input and output are redirected) when `askTerminal`
/// is true and the process has a terminal; otherwise they are answered from the policy, and the
/// box with its answer is written to standard error. A file given in the policy is taken
/// without asking. Plain message boxes are written to standard error. Long transfers show their
/// label and a bar on standard error when it is a terminal, and each new step label on a line
/// of its own otherwise. A question waits at most kAnswerTimeoutSeconds for its answer.
class BRELLIX_API TerminalUserInterface : public UserInterface {
 public:
  /// Answers from `policy` what the terminal is not asked.
  explicit TerminalUserInterface(HeadlessPolicy policy, bool askTerminal = true);
  ~TerminalUserInterface() override;  ///< Ends a progress line left on the terminal.

  /// Writes the box to standard error; a Yes/No question is asked at the terminal, or answered
  /// from the policy, and blocks until it is answered (at most kAnswerTimeoutSeconds).
  MessageAnswer MessageBox(const std::string& text, const std::string& title,
                           MessageButtons buttons, MessageIcon icon) override;
  /// The policy's file, or one typed at the terminal; nothing when neither gives one.
  std::optional<std::string> OpenFile(const std::string& filter, const std::string& title,
                                      int flags) override;
  /// A bar drawn in place on a terminal, or a line for each new step label.
  std::unique_ptr<ProgressView> CreateProgressView() override;
  /// Nothing to handle: the program has no events of its own.
  void Yield() override {}

  /// How long a question waits for its answer before it takes the policy's.
  static constexpr double kAnswerTimeoutSeconds = 600.0;

 private:
  // One line typed at the terminal; nothing when there is no terminal or no answer came.
  std::optional<std::string> AskTerminal(const std::string& prompt);
  // Text for standard error, on a line of its own when a progress bar is drawn.
  void Say(const std::string& text);

  HeadlessPolicy policy_;
  bool askTerminal_;
  std::shared_ptr<TerminalLine> line_;
};

}  // namespace brellix
