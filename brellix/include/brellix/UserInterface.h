// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "brellix/Export.h"
#include "brellix/ProgressView.h"

namespace brellix {

/// The buttons of a message box.
enum class MessageButtons {
  Ok,    ///< a message to acknowledge
  YesNo  ///< a question
};
/// The icon of a message box, which tells how grave it is.
enum class MessageIcon {
  None,         ///< none
  Critical,     ///< something failed
  Exclamation,  ///< a warning
  Information,  ///< a notice
  Question      ///< a question
};
/// What a message box was answered with.
enum class MessageAnswer {
  Ok,   ///< acknowledged
  Yes,  ///< Yes to a question
  No    ///< No to a question
};

/// Flag of UserInterface::OpenFile: the chosen file must exist.
inline constexpr int kFileMustExist = 4096;

/// Everything the library shows a person or asks of one: message boxes, the open-file dialog,
/// progress of long transfers, and a chance for the host to handle its own events.
///
/// A Controller calls it on the thread of the call that needs it, and waits for its answers:
/// a question blocks the call until it is answered. Calibration transfers report their
/// trouble here instead of raising, as the controller's own tools do.
class BRELLIX_API UserInterface {
 public:
  virtual ~UserInterface() = default;  ///< Releases the user interface.
  /// Shows a message box and returns how it was answered; an empty title stands for the
  /// default title.
  virtual MessageAnswer MessageBox(const std::string& text, const std::string& title,
                                   MessageButtons buttons, MessageIcon icon) = 0;
  /// Asks for a file to open: the chosen path, or nothing when the user chose none. `filter` is
  /// "Label|pattern"; `flags` may hold kFileMustExist.
  virtual std::optional<std::string> OpenFile(const std::string& filter, const std::string& title,
                                              int flags) = 0;
  /// A progress view for one long transfer.
  virtual std::unique_ptr<ProgressView> CreateProgressView() = 0;
  /// Called between the steps of a long transfer: a chance to handle the host's own events.
  virtual void Yield() = 0;
};

/// What a headless user interface answers without a person.
struct BRELLIX_API HeadlessPolicy {
  bool answerYes = false;               ///< the answer to Yes/No questions
  std::optional<std::string> openFile;  ///< the file every open-file dialog is given
};

/// A user interface without a person: it answers from `policy`, prints each box to standard
/// error, and shows no progress.
BRELLIX_API std::shared_ptr<UserInterface> HeadlessUserInterface(HeadlessPolicy policy = {});

}  // namespace brellix
