// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "brellix/TerminalUserInterface.h"

namespace brellix {
namespace {

// Without asking the terminal the answers come from the policy, and every box with its answer
// is written to standard error, where a log of the run keeps it.
TEST(TerminalUserInterfaceTest, AnswersQuestionsFromThePolicyWhenNotAskingTheTerminal) {
  for (bool yes : {false, true}) {
    // The policy holds the yes-or-no answer and an optional file; the final false means the
    // terminal is not asked.
    TerminalUserInterface ui(HeadlessPolicy{yes, std::nullopt}, false);
    ::testing::internal::CaptureStderr();
    MessageAnswer answer = ui.MessageBox("Download in 16-bit mode?", "Choose Download Method",
                                         MessageButtons::YesNo, MessageIcon::Question);
    // GoogleTest allows one capture of standard error at a time, so this one has to end before the
    // next pass starts another.
    std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, yes ? MessageAnswer::Yes : MessageAnswer::No);
    EXPECT_EQ(shown, std::string("Choose Download Method: Download in 16-bit mode? -> ") +
                         (yes ? "Yes" : "No") + "\n");
  }
}

TEST(TerminalUserInterfaceTest, PlainBoxesGoToStandardErrorUnderTheirTitle) {
  TerminalUserInterface ui(HeadlessPolicy{}, false);
  ::testing::internal::CaptureStderr();
  // An empty title is replaced by "Brellix". A box with only an Ok button has nothing to decide,
  // so no arrow and answer follow its text.
  EXPECT_EQ(ui.MessageBox("The controllerversion cannot be set", "", MessageButtons::Ok,
                          MessageIcon::None),
            MessageAnswer::Ok);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Brellix: The controllerversion cannot be set\n");
}

TEST(TerminalUserInterfaceTest, TheFileDialogTakesThePolicysFileOrNone) {
  // A file in the policy settles the dialog even though this interface may ask the terminal, so
  // the test does not wait for input.
  TerminalUserInterface given(HeadlessPolicy{false, std::string("/data/FT1.dat")}, true);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(given.OpenFile("Dat Files (*.dat) | *.dat", "Download Calibration", kFileMustExist),
            std::optional<std::string>("/data/FT1.dat"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Download Calibration: /data/FT1.dat\n");

  // Without a file the result is nullopt, which a caller can tell apart from an empty path, and
  // the log line says so.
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

TEST(TerminalUserInterfaceTest, WithoutATerminalEachNewStepLabelIsALine) {
  TerminalUserInterface ui(HeadlessPolicy{}, false);
  auto view = ui.CreateProgressView();
  ::testing::internal::CaptureStderr();
  view->SetCaption("Download Progress");
  view->SetLabel("Downloading Matrix(0,0)");
  // A value alone prints nothing here; only a label that is new and not empty makes a line, with
  // the caption in front of it.
  view->SetValue(3);
  view->SetLabel("Downloading Matrix(0,0)");  // the same step: no second line
  view->SetLabel("");                         // the end of a transfer: nothing to say
  view->SetLabel("Setting Scale");
  view->Close();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Download Progress: Downloading Matrix(0,0)\nDownload Progress: Setting Scale\n");
  // Closing the view does not reset its value.
  EXPECT_EQ(view->Value(), 3);
}

// Standard error on a pseudo-terminal for as long as it lives; what was drawn is read back.
class StderrOnTerminal {
 public:
  StderrOnTerminal() {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    // Access has to be granted and the pair unlocked before the other side can be opened.
    EXPECT_EQ(::grantpt(master_), 0);
    EXPECT_EQ(::unlockpt(master_), 0);
    int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
    // The copy must be taken before dup2 replaces standard error, or there would be nothing to go
    // back to.
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(slave, STDERR_FILENO);
    ::close(slave);
  }
  ~StderrOnTerminal() {
    // Puts standard error back first, so that it does not stay on a terminal whose master side is
    // closed.
    Restore();
    ::close(master_);
  }
  void Restore() {
    // A saved_ of -1 means already restored. A test can therefore call Restore early, and the
    // destructor's second call does nothing.
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  // Collects output until nothing arrives for 100 ms or the read gives no more bytes. Restore
  // should come first: it closes the descriptors held here for the terminal side, so nothing more
  // is drawn through standard error while this reads.
  std::string Drawn() {
    std::string out;
    pollfd p{master_, POLLIN, 0};
    while (::poll(&p, 1, 100) > 0) {
      char buffer[512];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  int master_ = -1;
  int saved_ = -1;

 public:
  // Setting the size on the master side changes what the terminal side reports as its width, so
  // this must come before the drawing that depends on it.
  void Columns(unsigned short columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
};

TEST(TerminalUserInterfaceTest, DrawsABarInPlaceWhenStandardErrorIsATerminal) {
  TerminalUserInterface ui(HeadlessPolicy{}, false);
  // Has to exist before the view is used, so that the view finds a terminal on standard error.
  StderrOnTerminal terminal;
  {
    // The inner block ends the view's life while standard error is still the terminal, so whatever
    // it draws lands there.
    auto view = ui.CreateProgressView();
    view->SetCaption("Download");
    view->SetMinimum(0);
    view->SetMaximum(48);
    view->SetValue(12);
    view->SetLabel("Row 2");
    view->SetValue(12);  // nothing new: nothing drawn
    view->SetValue(60);  // past the end: a full bar
    view->Close();
  }
  // From here on, other output to standard error no longer mixes with the drawing.
  terminal.Restore();
  std::string drawn = terminal.Drawn();
  // The bar has 30 cells. 12 of 48 is 25%, and 7.5 cells round down to 7 filled and 23 empty.
  const std::string quarter = "Download: [" + std::string(7, '#') + std::string(23, '-') + "] 25%";
  // A redraw returns to the start of the line and erases it. The quarter bar appears twice, first
  // without the label and then with "Row 2", because setting a label also draws.
  EXPECT_NE(drawn.find("\r\033[K" + quarter + "\r\033[K" + quarter + "  Row 2\r\033[K"),
            std::string::npos)
      << drawn;
  // 60 of 48 is held at 30 cells and 100% instead of running past the bracket.
  EXPECT_NE(drawn.find("Download: [" + std::string(30, '#') + "] 100%  Row 2"), std::string::npos)
      << drawn;
  // By default a terminal turns a line feed into a carriage return and a line feed, hence two
  // characters.
  EXPECT_EQ(drawn.substr(drawn.size() - 2), "\r\n");  // the finished bar stays on its own line
}

TEST(TerminalUserInterfaceTest, ABoxTakesTheBarsLineAndALongBarFitsTheTerminal) {
  TerminalUserInterface ui(HeadlessPolicy{}, false);
  StderrOnTerminal terminal;
  terminal.Columns(60);
  {
    auto view = ui.CreateProgressView();
    view->SetCaption("Download Progress");
    // No minimum is set, so the range starts at 0: 15 of 128 is 11.7%, shown as 11%, and 3.5 cells
    // round down to 3.
    view->SetMaximum(128);
    view->SetValue(15);
    view->SetLabel("Downloading Matrix(1,1)");
    // The box is shown while the view is open, and through the same interface, which lets it clear
    // the bar's line first.
    ui.MessageBox("Error sending byte", "Calibration Download", MessageButtons::Ok,
                  MessageIcon::None);
    // This change brings the bar back below the box: 16 of 128 is 12.5%, shown as 12%, still with
    // 3 cells.
    view->SetValue(16);
    view->Close();
  }
  terminal.Restore();
  const std::string drawn = terminal.Drawn();
  // The bar takes 55 columns up to the percent sign, so two blanks and "Do" are all that fits of
  // the label. A line that filled the whole width could wrap, and a carriage return would then no
  // longer reach its start.
  const std::string bar = "Download Progress: [###" + std::string(27, '-') + "] 11%  Do";
  ASSERT_EQ(bar.size(), 59u) << "one column short of the terminal's 60";
  // The bar is erased before the title is written, so none of it is left beside the box's text.
  EXPECT_NE(drawn.find("\r\033[K" + bar + "\r\033[KCalibration Download: Error sending byte\r\n"),
            std::string::npos)
      << drawn;
  // The bar is drawn again below the box, then ends its line.
  const std::string next = "Download Progress: [###" + std::string(27, '-') + "] 12%  Do";
  EXPECT_NE(drawn.find("Error sending byte\r\n\r\033[K" + next + "\r\n"), std::string::npos)
      << drawn;
}

}  // namespace
}  // namespace brellix
