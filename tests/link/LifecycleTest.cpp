// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/Port.h"
#include "link/OpenFailure.h"

namespace brellix::testing {
namespace {

using Lifecycle = ControllerFixture;

// The fixture has already built the controller, so the calls recorded so far are the constructor's
// own.
TEST_F(Lifecycle, ConstructionSetsUpThePortWithoutOpeningIt) {
  const std::vector<std::string> expected = {"SetInputMode(0)", "SetTimeout(350)"};
  EXPECT_EQ(port->Calls(), expected);
  // TimeOut reports what was set through it, not what the port uses: it reads 0 while the port
  // already waits 350 ms.
  EXPECT_DOUBLE_EQ(controller->TimeOut(), 0.0);
  EXPECT_FALSE(controller->IsPortOpen());
  // A new controller is asked, since the default is what counts here and the fixture's own opens
  // without a reset.
  EXPECT_TRUE(Controller(std::make_unique<ScriptedPort>(clock), clock, ui).ResetOnOpen());
  EXPECT_TRUE(controller->RestoreMemory());
}

TEST_F(Lifecycle, ClosePortOnAFreshObjectDoesNothing) {
  EXPECT_NO_THROW(controller->ClosePort());
  // The two calls are those of the construction, so no Close() reached the port.
  EXPECT_EQ(port->Calls().size(), 2u);
}

// The first OpenPort finds nothing to close, so Close() appears only before the second opening.
TEST_F(Lifecycle, OpenPortClosesFirstAndDropsWaitingInput) {
  // Queued before the opening, so it stands for bytes left over from earlier use of the line.
  port->Reply("stale");
  controller->OpenPort("/dev/ttyUSB0", "9600,n,8,1");
  EXPECT_TRUE(controller->IsPortOpen());
  EXPECT_EQ(port->Unread(), "");
  controller->OpenPort("/dev/ttyUSB0", "9600,n,8,1");
  const std::vector<std::string> expected = {"SetInputMode(0)",
                                             "SetTimeout(350)",
                                             "PrepareOpen(0)",
                                             "Open(/dev/ttyUSB0,9600,n,8,1)",
                                             "SetBufferSizes(32768,32768)",
                                             "Close()",
                                             "PrepareOpen(0)",
                                             "Open(/dev/ttyUSB0,9600,n,8,1)",
                                             "SetBufferSizes(32768,32768)"};
  // The full list is compared in order: a call added, dropped or moved fails the test.
  EXPECT_EQ(port->Calls(), expected);
  // Without a reset on open nothing is sent to the controller.
  EXPECT_EQ(port->Written(), "");
}

// The port answers an opening with a number. Of the results tried here, 0 and 2 raise an error of
// their own and 7 raises none, yet after none of them does the port count as open.
TEST_F(Lifecycle, OpenResults) {
  port->SetOpenResult(0);
  auto failed = ErrorOf([&] { controller->OpenPort("/dev/ttyS9", ""); });
  EXPECT_EQ(failed.Number(), errc::kOpenFailed);
  EXPECT_EQ(failed.Description(), "Open Failed on /dev/ttyS9.");
  EXPECT_FALSE(controller->IsPortOpen());

  port->SetOpenResult(2);
  auto inUse = ErrorOf([&] { controller->OpenPort("/dev/ttyS1", ""); });
  EXPECT_EQ(inUse.Number(), errc::kOpenInUse);
  EXPECT_EQ(inUse.Description(),
            "Open Succeeded, but another application may be using /dev/ttyS1.");
  // Although the text says that the opening succeeded, the controller does not treat the port as
  // usable.
  EXPECT_FALSE(controller->IsPortOpen());

  port->SetOpenResult(7);
  EXPECT_NO_THROW(controller->OpenPort("odd", ""));
  EXPECT_FALSE(controller->IsPortOpen());
}

TEST_F(Lifecycle, AFailedOpenGivesTheReasonOfItsOwnPortOnly) {
  // The machine's port says why it failed, through the port of a host that wraps it too.
  Controller own(std::make_unique<Port>(clock), clock, ui);
  own.ResetOnOpen(false);
  auto e = ErrorOf([&] { own.OpenPort("/dev/brellix-no-such-device", ""); });
  // The reason is added to the usual text, and Detail holds it alone.
  EXPECT_EQ(e.Description(),
            "Open Failed on /dev/brellix-no-such-device. There is no such device.");
  EXPECT_EQ(e.Detail(), "There is no such device.");
  EXPECT_EQ(e.Message(), e.Description());

  // A port of the host's own that says nothing gets no reason of an earlier open.
  Port machine(clock);
  // Opened directly, with no controller to collect the reason, so one is left behind for the next
  // opening to pick up by mistake.
  EXPECT_EQ(machine.Open("/dev/brellix-no-such-device", ""), 0);
  port->SetOpenResult(0);
  auto plain = ErrorOf([&] { controller->OpenPort("/dev/ttyS9", ""); });
  EXPECT_EQ(plain.Description(), "Open Failed on /dev/ttyS9.");
  EXPECT_EQ(plain.Detail(), "");
}

// The same rule one level lower, at OpenWithReason, which turns the port's number into an outcome
// and pairs it with a reason.
TEST_F(Lifecycle, AnOpenResultCarriesItsOutcomeAndOnlyItsOwnReason) {
  using Outcome = link::OpenResult::Outcome;
  const struct {
    std::int32_t result;
    Outcome outcome;
  } cases[] = {
      {1, Outcome::Opened}, {0, Outcome::Failed}, {2, Outcome::InUse}, {7, Outcome::Other}};
  for (const auto& c : cases) {
    // The reason of an earlier Open on this thread is not this one's.
    link::NoteOpenFailure("an earlier port's reason");
    // Planted anew in each round, because the opening before it has cleared the last one.
    port->SetOpenResult(c.result);
    const link::OpenResult opened = link::OpenWithReason(*port, "/dev/ttyS9", "");
    EXPECT_EQ(opened.outcome, c.outcome) << c.result;
    // Empty even for result 0: a failure whose port gives no reason must not borrow the planted
    // one.
    EXPECT_EQ(opened.reason, "") << c.result;
    port->Close();
  }
  Port machine(clock);
  const link::OpenResult gone = link::OpenWithReason(machine, "/dev/brellix-no-such-device", "");
  EXPECT_EQ(gone.outcome, Outcome::Failed);
  EXPECT_EQ(gone.reason, "There is no such device.");
  // Taking the reason empties the store, so it cannot turn up with a later opening.
  EXPECT_EQ(link::TakeOpenFailure(), "") << "taken with the result";
}

TEST_F(Lifecycle, MembersNeedAnOpenPort) {
  EXPECT_EQ(ErrorOf([&] { controller->Purge(); }).Number(), errc::kNoPortOpen);
  EXPECT_EQ(ErrorOf([&] { controller->SendCommand("SB"); }).Description(),
            "No port has been opened successfully.");
  EXPECT_EQ(ErrorOf([&] { controller->Bias(); }).Number(), errc::kNoPortOpen);
  // The refusals come before any byte is written.
  EXPECT_EQ(port->Written(), "");
}

TEST_F(Lifecycle, TimeOutRoundsToWholeMillisecondsHalvesToEven) {
  struct Case {
    double seconds;
    int milliseconds;
  };
  const Case cases[] = {{0.5, 500}, {0.0625, 62}, {0.1875, 188}, {2.0, 2000}, {0.0, 0}};
  for (const auto& c : cases) {
    controller->TimeOut(c.seconds);
    // The getter gives back the seconds as set, not the rounded value: 0.0625, although the port
    // got 62 ms.
    EXPECT_DOUBLE_EQ(controller->TimeOut(), c.seconds);
    EXPECT_EQ(port->TimeoutMilliseconds(), c.milliseconds) << c.seconds;
  }
}

TEST_F(Lifecycle, ReadFromPortReturnsWhatIsWaitingWithoutWaiting) {
  Open();
  // The clock is a virtual one, so any wait inside the reads would show as a change in its time.
  double start = clock->Now();
  // With nothing waiting the result is an empty string, not a time-out error.
  EXPECT_EQ(controller->ReadFromPort(), "");
  port->Reply("abc");
  EXPECT_EQ(controller->ReadFromPort(), "abc");
  EXPECT_DOUBLE_EQ(clock->Now(), start);
}

TEST_F(Lifecycle, PurgeDropsEverythingWaiting) {
  Open();
  // Queued after Open, since the opening drops waiting input itself and would leave Purge nothing
  // to do.
  port->Reply("abc");
  controller->Purge();
  EXPECT_EQ(port->Calls().back(), "PurgeBuffers(15)");
  EXPECT_EQ(port->Unread(), "");
}

}  // namespace
}  // namespace brellix::testing
