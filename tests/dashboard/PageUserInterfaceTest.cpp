// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The user interface of the page: the library's questions wait for the page's answer on the
// controller's thread, fall back to the policy without one, and progress shows on the board.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dashboard/PageBoard.h"
#include "dashboard/PageUserInterface.h"

namespace brellix::cli::dashboard {
namespace {

// Runs a PageUserInterface on the test's thread against a shared board, while a second thread
// plays the page. A blocking call puts a question on the board and ends in one of three ways: the
// helper answers it, the time given to the constructor runs out, or the board shuts down. The
// helper has to start before the blocking call and be joined before what it stored is read. Stderr
// is captured around the calls because the answers are logged there.
class PageUserInterfaceTest : public ::testing::Test {
 protected:
  // Answers the first question that shows up on the board, from another thread, as the
  // server's thread does for the page.
  std::thread AnswerFirst(PageAnswer answer, PageQuestion* seen) {
    // The answer is copied into the thread, but `this` and `seen` are only pointed to, so the
    // caller must join before either goes away. 2000 polls of 5 ms give up after about 10 s, well
    // inside the 30 s the answered questions may wait.
    return std::thread([this, answer, seen] {
      for (int i = 0; i < 2000; ++i) {
        std::vector<PageQuestion> open = board.Questions();
        if (!open.empty()) {
          *seen = open.front();
          EXPECT_TRUE(board.Answer(open.front().id, answer));
          EXPECT_FALSE(board.Answer(open.front().id, answer)) << "a question is answered once";
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ADD_FAILURE() << "no question came";
    });
  }

  // Atomic because the board is used from two threads. Declared before the board so that it
  // outlives the callback that increments it.
  std::atomic<int> changes{0};
  PageBoard board{[this] { ++changes; }};
};

TEST_F(PageUserInterfaceTest, AMessageBoxWaitsForThePagesAnswer) {
  PageUserInterface ui(1, "/dev/ttyUSB1", board, HeadlessPolicy{}, 30.0);
  PageQuestion seen;
  PageAnswer yes;
  yes.button = MessageAnswer::Yes;
  // MessageBox blocks this thread, so a helper started after it would come too late.
  std::thread page = AnswerFirst(yes, &seen);
  ::testing::internal::CaptureStderr();
  MessageAnswer answer = ui.MessageBox("Download in 16-bit mode?", "Choose Download Method",
                                       MessageButtons::YesNo, MessageIcon::Question);
  std::string log = ::testing::internal::GetCapturedStderr();
  // The helper writes `seen` without a lock; only after the join may it be read.
  page.join();
  EXPECT_EQ(answer, MessageAnswer::Yes);
  EXPECT_EQ(seen.station, 1);
  EXPECT_FALSE(seen.file);
  EXPECT_EQ(seen.title, "Choose Download Method");
  EXPECT_EQ(seen.buttons, MessageButtons::YesNo);
  EXPECT_TRUE(board.Questions().empty()) << "an answered question leaves the board";
  EXPECT_NE(log.find("/dev/ttyUSB1: Choose Download Method: Download in 16-bit mode? -> Yes "
                     "(answered in the page)"),
            std::string::npos)
      << log;
  // One question was put up and one was answered, so two notifications are the least to expect;
  // more are allowed.
  EXPECT_GE(changes, 2);
}

TEST_F(PageUserInterfaceTest, WithoutAnAnswerThePolicyAnswers) {
  // Running both policies shows that the answer follows the policy and is not a fixed default.
  for (bool yes : {false, true}) {
    // The short wait of 0.05 s keeps the test quick, since nobody answers and each call may wait
    // it out.
    PageUserInterface ui(0, "sim:", board, HeadlessPolicy{yes, std::nullopt}, 0.05);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ui.MessageBox("Repair?", "", MessageButtons::YesNo, MessageIcon::None),
              yes ? MessageAnswer::Yes : MessageAnswer::No);
    // With an Ok button alone the policy's yes or no has no bearing: both passes expect Ok.
    EXPECT_EQ(ui.MessageBox("Memory corrupted", "NVRAM", MessageButtons::Ok, MessageIcon::None),
              MessageAnswer::Ok);
    EXPECT_EQ(ui.OpenFile("Dat Files (*.dat)|*.dat", "Download Calibration", kFileMustExist),
              std::nullopt);
    std::string log = ::testing::internal::GetCapturedStderr();
    // The box had an empty title, and the log shows "Brellix" in its place.
    EXPECT_NE(log.find("Brellix: Repair? -> " + std::string(yes ? "Yes" : "No") +
                       " (no answer from the page)"),
              std::string::npos)
        << log;
    EXPECT_TRUE(board.Questions().empty());
  }
}

TEST_F(PageUserInterfaceTest, AStoppingDashboardAnswersAtOnce) {
  // The wait of 600 s is far above the 30 s limit checked below, so passing means the shutdown
  // ended the wait, not the timeout.
  PageUserInterface ui(0, "sim:", board, HeadlessPolicy{}, 600.0);
  std::thread stopper([this] {
    // Holds the shutdown back until the question is up, so that it interrupts a wait already
    // begun. If none appears, the loop still ends and the board is shut down.
    for (int i = 0; i < 2000 && board.Questions().empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    board.Shutdown();
  });
  const auto start = std::chrono::steady_clock::now();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ui.MessageBox("Repair?", "", MessageButtons::YesNo, MessageIcon::None),
            MessageAnswer::No);
  // Later questions do not wait either.
  EXPECT_EQ(ui.OpenFile("Dat Files (*.dat)|*.dat", "", 0), std::nullopt);
  ::testing::internal::GetCapturedStderr();
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(PageUserInterfaceTest, AFileComesFromThePageOrFromThePolicy) {
  PageUserInterface asks(0, "sim:", board, HeadlessPolicy{}, 30.0);
  PageQuestion seen;
  PageAnswer chosen;
  chosen.file = "/nonexistent/FT1.dat";
  std::thread page = AnswerFirst(chosen, &seen);
  ::testing::internal::CaptureStderr();
  // The dialog asks for an existing file: a path that is not one counts as none.
  EXPECT_EQ(asks.OpenFile("Dat Files (*.dat) | *.dat", "Download Calibration", kFileMustExist),
            std::nullopt);
  page.join();
  EXPECT_TRUE(seen.file);
  EXPECT_EQ(seen.filter, "Dat Files (*.dat) | *.dat");
  EXPECT_EQ(seen.flags, kFileMustExist);

  chosen.file = "/nonexistent/FT2.dat";
  // Assigning to a std::thread that is still joinable terminates the program, so the first helper
  // had to be joined before this. It held its own copy of `chosen`, which could therefore be
  // changed.
  page = AnswerFirst(chosen, &seen);
  // Without kFileMustExist the path is not checked, and the missing file's name comes back as the
  // page gave it.
  EXPECT_EQ(asks.OpenFile("Dat Files (*.dat)|*.dat", "", 0), "/nonexistent/FT2.dat");
  page.join();

  // No helper runs here: a question would stay unanswered for the full 30 s. The policy's file
  // name is returned as given, even with kFileMustExist.
  PageUserInterface given(0, "sim:", board, HeadlessPolicy{false, "repair.dat"}, 30.0);
  EXPECT_EQ(given.OpenFile("Dat Files (*.dat)|*.dat", "", kFileMustExist), "repair.dat");
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(board.Questions().empty()) << "a file from the policy is taken without asking";
}

TEST_F(PageUserInterfaceTest, ProgressShowsOnTheBoardUntilTheViewCloses) {
  PageUserInterface ui(2, "sim:", board, HeadlessPolicy{}, 30.0);
  {
    std::unique_ptr<ProgressView> view = ui.CreateProgressView();
    view->SetCaption("Download Progress");
    view->SetMinimum(0);
    view->SetMaximum(48);
    view->SetLabel("Sending the matrix");
    view->SetValue(12);
    EXPECT_EQ(view->Value(), 12.0f);
    auto shown = board.Progress();
    // Progress is keyed by the station number, here 2. The assertion stops the test first, because
    // `shown[2]` would otherwise insert an empty entry and compare that.
    ASSERT_EQ(shown.count(2), 1u);
    EXPECT_EQ(shown[2].caption, "Download Progress");
    EXPECT_EQ(shown[2].label, "Sending the matrix");
    EXPECT_EQ(shown[2].maximum, 48.0f);
    EXPECT_EQ(shown[2].value, 12.0f);
    view->Close();
    EXPECT_TRUE(board.Progress().empty());
    view->SetValue(13);  // after closing nothing shows again
    EXPECT_TRUE(board.Progress().empty());
  }
  {
    std::unique_ptr<ProgressView> view = ui.CreateProgressView();
    // A view is on the board from its creation, before any setter is called.
    EXPECT_EQ(board.Progress().size(), 1u);
  }
  EXPECT_TRUE(board.Progress().empty()) << "a view that goes away closes";
}

}  // namespace
}  // namespace brellix::cli::dashboard
