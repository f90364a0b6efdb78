// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <algorithm>

#include "ConfigFixture.h"
#include "brellix/ErrorNumbers.h"

namespace brellix::testing {
namespace {

// A whole monitor report as it arrives on the line. It ends with the prompt, so during a flood a
// prompt alone does not show that SM0 was answered: the echo has to be found first.
const std::string kReport = NAK + "E101 Monitor condition 0: fz>400" + CRLF + ">";

class Monitoring : public ConfigFixture {
 protected:
  // Seconds the call took on the virtual clock.
  template <class Body>
  double Timed(Body&& body) {
    // Measured on the virtual clock, so the result depends on the waits of the code under test and
    // not on the speed of the machine.
    double start = clock->Now();
    body();
    return clock->Now() - start;
  }
  int Purges() const {
    const auto& calls = port->Calls();
    // Counts the calls recorded with exactly this argument. The PurgeBuffers(0) with which tests
    // clean up between cases is not included.
    return static_cast<int>(std::count(calls.begin(), calls.end(), "PurgeBuffers(15)"));
  }
};

TEST_F(Monitoring, ForceOffFindsTheEchoInsideAFlood) {
  // Reports keep coming; the echo arrives split between two of them, then the prompt.
  for (double t : {0.0, 0.1, 0.2}) port->Reply(kReport, t);
  // The echo is cut after "Sm" and its case differs from the command sent, so it is found only by
  // matching across separate reads and without regard to case.
  port->Reply(kReport + "Sm", 0.3);
  port->Reply("0" + CR + ACK + CRLF + ">", 0.32);
  port->Reply("late", 2.0);
  // Starts as true, so that the false seen afterwards can only come from the call.
  ConfigInternals::SensorMonitoringCache(*controller).value = true;
  double took = Timed([&] { ConfigInternals::ForceMonitoringOff(*controller); });
  EXPECT_EQ(port->Written(), "SM0" + CR);
  EXPECT_FALSE(ConfigInternals::SensorMonitoringCache(*controller).value);
  EXPECT_NEAR(took, 0.32, 0.011);
  EXPECT_EQ(port->Unread(), "late") << "reading stops at the prompt after the echo";
}

TEST_F(Monitoring, ForceOffGivesUpSilently) {
  struct Case {
    std::string name;
    std::vector<double> reports;  // when a report arrives
    // The port time-out of 0.35 seconds counts from the last input. With the last report at 0.2
    // seconds the call ends at 0.55.
    double gaveUpAfter;
  };
  const Case cases[] = {
      {"silent line", {}, 0.35},
      {"flood that stops without the echo", {0.0, 0.1, 0.2}, 0.2 + 0.35},
      // Reports that never stop and never hold the echo are left after three seconds.
      {"endless flood",
       [] {
         std::vector<double> t;
         // The reports come 0.1 seconds apart until 9.9 seconds. No gap is long enough for the
         // 0.35 second time-out, so only the overall limit of three seconds can end the call.
         for (int i = 0; i < 100; ++i) t.push_back(0.1 * i);
         return t;
       }(),
       3.0},
  };
  for (const auto& c : cases) {
    for (double t : c.reports) port->Reply(kReport, t);
    double took = Timed([&] { ConfigInternals::ForceMonitoringOff(*controller); });
    EXPECT_NEAR(took, c.gaveUpAfter, 0.011) << c.name;
    port->PurgeBuffers(0);
    clock->Advance(20);
  }
}

TEST_F(Monitoring, ForceOffWithAnEchoButNoPromptStopsAtTheFirstSilence) {
  port->On("SM0" + CR, "SM0" + CR + ACK);
  double took = Timed([&] { ConfigInternals::ForceMonitoringOff(*controller); });
  EXPECT_NEAR(took, 0.35, 1e-9) << "one port time-out after the echo";
}

TEST_F(Monitoring, ReadStateAsksUntilItHearsEnabledOrDisabled) {
  struct Case {
    std::string name;
    std::string trigger;
    std::string answer;
    bool expected;
    std::string written;
  };
  // The trigger of the third case is the question twice over: the port stays silent after the
  // first SM and answers once it has been repeated.
  const Case cases[] = {
      {"enabled", "SM" + CR, Value("SM", "Sensor monitoring ENABLED"), true, "SM" + CR},
      {"disabled", "SM" + CR, Value("SM", "Sensor monitoring disabled"), false, "SM" + CR},
      {"first question lost", "SM" + CR + "SM" + CR, Value("SM", "Sensor monitoring enabled"), true,
       "SM" + CR + "SM" + CR},
  };
  for (const auto& c : cases) {
    std::size_t before = port->Written().size();
    port->On(c.trigger, c.answer);
    EXPECT_EQ(ConfigInternals::ReadMonitoringState(*controller), c.expected) << c.name;
    EXPECT_EQ(port->Written().substr(before), c.written) << c.name;
    port->PurgeBuffers(0);
  }
}

TEST_F(Monitoring, ReadStateGivesUpOnASilentControllerAfterTenQuestions) {
  automation::Error e(0, "");
  double took =
      Timed([&] { e = ErrorOf([&] { ConfigInternals::ReadMonitoringState(*controller); }); });
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  EXPECT_EQ(e.Description(), "Controller is off or not responding.");
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "SM" + CR;
  EXPECT_EQ(port->Written(), ten);
  // Ten questions at one time-out of 0.35 seconds each make 3.5 seconds. The margin is ten times
  // the one allowed for a single wait above.
  EXPECT_NEAR(took, 10 * 0.35, 0.11);
}

TEST_F(Monitoring, SwitchingOffThroughAMonitorReportForcesItOff) {
  port->Reply(kReport);  // a report waits before the command
  port->On("SM0" + CR, Plain("SM0"));
  ConfigInternals::SensorMonitoringCache(*controller).value = true;
  double took = Timed([&] { controller->SensorMonitoring(false); });
  // SensorMonitoring(false) meets the waiting report before it has sent anything, so the single
  // SM0 seen here is the one written while monitoring is forced off.
  EXPECT_EQ(port->Written(), "SM0" + CR) << "the report stops the transaction before it writes";
  EXPECT_FALSE(ConfigInternals::SensorMonitoringCache(*controller).value);
  EXPECT_EQ(Purges(), 2) << "one by the report, one after forcing monitoring off";
  EXPECT_GE(took, 0.3 - 1e-9);
}

TEST_F(Monitoring, OtherFailuresOfTheWriteAreSwallowedAndChangeNothing) {
  struct Case {
    std::string name;
    bool value;
    std::string pending;
    std::string trigger, reply;
    std::string written;
  };
  const Case cases[] = {
      {"monitor report while switching on", true, kReport, "", "", ""},
      {"refusal while switching off", false, "", "SM0" + CR,
       "SM0" + CR + NAK + "E005 Bad" + CRLF + ">", "SM0" + CR},
      {"silence while switching on", true, "", "", "", "SM1" + CR},
  };
  for (const auto& c : cases) {
    std::size_t before = port->Written().size();
    int purges = Purges();
    // The cache starts at the opposite of the value requested, so any update made in spite of the
    // failure would show.
    ConfigInternals::SensorMonitoringCache(*controller).value = !c.value;
    if (!c.pending.empty()) port->Reply(c.pending);
    if (!c.trigger.empty()) port->On(c.trigger, c.reply);
    controller->SensorMonitoring(c.value);
    EXPECT_EQ(ConfigInternals::SensorMonitoringCache(*controller).value, !c.value) << c.name;
    EXPECT_EQ(port->Written().substr(before), c.written) << c.name;
    // One purge may belong to the failed transaction itself. Forcing monitoring off would add a
    // second one, as the test before this shows.
    EXPECT_LE(Purges() - purges, 1) << c.name << ": monitoring was not forced off";
  }
}

}  // namespace
}  // namespace brellix::testing
