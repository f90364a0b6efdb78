#pragma once

#include <memory>
#include <optional>
#include <string>

#include "brellix/Export.h"
#include "brellix/ProgressView.h"

namespace brellix {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Critical, Exclamation, Information, Question };
enum class MessageAnswer { Ok, Yes, No };

// Flag of OpenFile: the chosen file must exist.
inline constexpr int kFileMustExist = 4096;

// Everything the library shows a person or asks of one: message boxes, the open-file dialog,
// progress of long transfers, and a chance for the host to handle its own events.
class BRELLIX_API UserInterface {
 public:
  virtual ~UserInterface() = default;
  // An empty title stands for the default title.
  virtual MessageAnswer MessageBox(const std::string& text, const std::string& title,
                                   MessageButtons buttons, MessageIcon icon) = 0;
  // The chosen path, or nothing when the user chose none. `filter` is "Label|pattern".
  virtual std::optional<std::string> OpenFile(const std::string& filter, const std::string& title,
                                              int flags) = 0;
  virtual std::unique_ptr<ProgressView> CreateProgressView() = 0;
  virtual void Yield() = 0;
};

// What a headless user interface answers without a person.
struct BRELLIX_API HeadlessPolicy {
  bool answerYes = false;               // the answer to Yes/No questions
  std::optional<std::string> openFile;  // the file every open-file dialog is given
};

// Answers from a policy and prints each box to standard error; shows no progress.
BRELLIX_API std::shared_ptr<UserInterface> HeadlessUserInterface(HeadlessPolicy policy = {});

}  // namespace brellix
