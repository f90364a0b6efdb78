#include <gtest/gtest.h>

#include "brellix/TerminalUserInterface.h"

namespace brellix {
namespace {

// Without asking the terminal the answers come from the policy, and every box with its answer
// is written to standard error, where a log of the run keeps it.
TEST(TerminalUserInterfaceTest, AnswersQuestionsFromThePolicyWhenNotAskingTheTerminal) {
  for (bool yes : {false, true}) {
    TerminalUserInterface ui(HeadlessPolicy{yes, std::nullopt}, false);
    ::testing::internal::CaptureStderr();
    MessageAnswer answer = ui.MessageBox("Download in 16-bit mode?", "Choose Download Method",
                                         MessageButtons::YesNo, MessageIcon::Question);
    std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, yes ? MessageAnswer::Yes : MessageAnswer::No);
    EXPECT_EQ(shown, std::string("Choose Download Method: Download in 16-bit mode? -> ") +
                         (yes ? "Yes" : "No") + "\n");
  }
}

TEST(TerminalUserInterfaceTest, PlainBoxesGoToStandardErrorUnderTheirTitle) {
  TerminalUserInterface ui(HeadlessPolicy{}, false);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ui.MessageBox("The controllerversion cannot be set", "", MessageButtons::Ok,
                          MessageIcon::None),
            MessageAnswer::Ok);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Brellix: The controllerversion cannot be set\n");
}

TEST(TerminalUserInterfaceTest, TheFileDialogTakesThePolicysFileOrNone) {
  TerminalUserInterface given(HeadlessPolicy{false, std::string("/data/FT1.dat")}, true);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(given.OpenFile("Dat Files (*.dat) | *.dat", "Download Calibration", kFileMustExist),
            std::optional<std::string>("/data/FT1.dat"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Download Calibration: /data/FT1.dat\n");

  TerminalUserInterface none(HeadlessPolicy{}, false);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(none.OpenFile("Motorola S-Records (*.mot)|*.mot", "Choose Microcode File", 0),
            std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Choose Microcode File: no file given\n");
}

TEST(TerminalUserInterfaceTest, AProgressViewKeepsItsValue) {
  TerminalUserInterface ui(HeadlessPolicy{}, false);
  auto view = ui.CreateProgressView();
  ::testing::internal::CaptureStderr();
  view->SetCaption("Downloading");
  view->SetMinimum(0);
  view->SetMaximum(48);
  view->SetValue(12);
  EXPECT_EQ(view->Value(), 12);
  view->Close();
  // Standard error is captured into a file here, not a terminal: no bar is drawn.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace brellix
