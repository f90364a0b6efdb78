// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The faults of the line between the host and the simulated controller, on exact bytes.

#include <string>
#include <vector>

#include "SimFixture.h"

namespace brellix::sim::testing {
namespace {

using namespace std::string_literals;

class FaultLineTest : public SimFixture {
 protected:
  static std::string Query() { return "SF\r"; }
  // The query's echo, then its answer.
  static std::string Echo() { return "SF\r\n"; }
  static std::string Answer() { return Value("100"); }
  static std::string MonitorReport() {
    return "\x15"
           "E110 Monitor condition 0: fz>400\r\n>";
  }
};

TEST_F(FaultLineTest, EachFaultStrikesAtItsByteOfTheAnswer) {
  const struct {
    FaultKind kind;
    std::uint64_t at;
    std::string answer;  // what arrives after the echo
  } cases[] = {
      {FaultKind::kSilence, 1, "\x06"},
      {FaultKind::kSilence, 0, ""},
      {FaultKind::kDropByte, 0, "100\r\n\x06\r\n>"},
      {FaultKind::kDropByte, 6,
       "\x06"
       "100\r\n\r\n>"},
      {FaultKind::kChangeByte, 1,
       "\x06"
       "000\r\n\x06\r\n>"},
      {FaultKind::kChangeByte, 0,
       "\x07"
       "100\r\n\x06\r\n>"},
      {FaultKind::kNakForAck, 0,
       "\x15"
       "100\r\n\x06\r\n>"},
      // From byte 1 on the next ACK is the second one.
      {FaultKind::kNakForAck, 1,
       "\x06"
       "100\r\n\x15\r\n>"},
      {FaultKind::kGone, 4,
       "\x06"
       "100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(FaultKindName(c.kind)) + " at " + std::to_string(c.at));
    Make("");
    model->SetFault({c.kind, "SF", 1, c.at});
    EXPECT_EQ(Exchange(Query()), Echo() + c.answer);
    EXPECT_EQ(model->Gone(), c.kind == FaultKind::kGone);
  }
}

// The older spellings are the same faults as the general form: the same bytes for one intent.
TEST_F(FaultLineTest, EverySpellingOfAFaultGivesTheSameBytes) {
  const struct {
    std::vector<std::string> spellings;
    std::string arrives;  // for the query, the first line the host sends
  } cases[] = {
      {{"change-byte=6", "fault=change-byte,fault-after=SF,fault-at=1",
        "fault=change-byte,fault-at=5"},
       "SF\r\n\x06"
       "000\r\n\x06\r\n>"},
      {{"drop-byte=5", "fault=drop-byte,fault-after=SF", "fault=drop-byte,fault-at=4"},
       "SF\r\n100\r\n\x06\r\n>"},
      {{"silence=sf", "silence=SF", "fault=silence,fault-after=SF"}, "SF\r\n"},
      {{"off", "fault=silence"}, ""},
      // Several at once each strike the controller's own byte they name, whatever the others
      // took before it.
      {{"change-byte=6,drop-byte=5", "drop-byte=5,change-byte=6"}, "SF\r\n000\r\n\x06\r\n>"},
  };
  for (const auto& c : cases) {
    for (const std::string& options : c.spellings) {
      SCOPED_TRACE(options);
      Make(options);
      EXPECT_EQ(Exchange(Query()), c.arrives);
    }
  }
}

TEST_F(FaultLineTest, SilenceAndAVanishedDeviceTakeNothingUntilTheLineIsSoundAgain) {
  for (FaultKind kind : {FaultKind::kSilence, FaultKind::kGone}) {
    SCOPED_TRACE(std::string(FaultKindName(kind)));
    Make("");
    model->SetFault({kind, "SF", 1, 0});
    EXPECT_EQ(Exchange(Query()), Echo());
    EXPECT_EQ(Exchange("SF250\r"), "");
    EXPECT_FALSE(model->NextOutputTime().has_value());
    model->ClearFault();
    EXPECT_FALSE(model->Gone());
    // The line taken during the fault never reached the controller.
    EXPECT_EQ(Exchange(Query()), Echo() + Answer());
  }
}

TEST_F(FaultLineTest, AFloodOfMonitorReportsComesBetweenTheControllersOutputs) {
  model->SetFault({FaultKind::kMonitorFlood, "SF", 1, 1});
  model->Receive(Query(), now);
  // The first report comes before the output that holds the byte: the controller reports
  // instead of answering at once.
  EXPECT_EQ(Collect(0.0015), Echo() + MonitorReport() + Answer());
  // Then the line is full of them, at its rate.
  const std::string later = Collect(0.1);
  std::size_t reports = 0;
  for (std::size_t p = 0; later.compare(p, MonitorReport().size(), MonitorReport()) == 0;
       p += MonitorReport().size()) {
    ++reports;
  }
  EXPECT_EQ(reports * MonitorReport().size(), later.size());
  EXPECT_NEAR(static_cast<double>(reports), 0.1 * 11520.0 / MonitorReport().size(), 1.0);
  ASSERT_TRUE(model->NextOutputTime().has_value());
  EXPECT_LE(*model->NextOutputTime(), now + 0.01);
  // A host that reads nothing for a long time finds a driver's buffer, not an hour of reports.
  EXPECT_LE(Collect(3600.0).size(), 4096u + MonitorReport().size());
  model->ClearFault();
  Collect(0.01);
  EXPECT_EQ(Exchange(Query()), Echo() + Answer());
}

TEST_F(FaultLineTest, ThePhaseBeginsWithTheChosenOccurrenceOfTheHostsLineOrCharacter) {
  model->SetFault({FaultKind::kDropByte, "SF", 2, 0});
  EXPECT_EQ(Exchange(Query()), Echo() + Answer());
  // Only the whole line counts.
  EXPECT_EQ(Exchange("SB\r"), "SB\r\n" + Plain());
  EXPECT_EQ(Exchange("SFX\r").substr(0, 5), "SFX\r\n");
  EXPECT_EQ(Exchange(Query()), Echo() + Answer().substr(1));
  EXPECT_EQ(Exchange(Query()), Echo() + Answer());

  // A single character begins a phase too; its answer has no echo before it.
  Make("");
  const std::string record = Exchange("\x14");
  Make("");
  model->SetFault({FaultKind::kDropByte, "^T", 1, 0});
  EXPECT_EQ(Exchange("\x14"), record.substr(1));
}

TEST_F(FaultLineTest, ALostLineNeverReachesTheControllerFromItsOccurrenceOn) {
  // The second "QR" and every one after it are lost on the way: the stream goes on.
  Make("");
  model->SetFault({FaultKind::kLoseLine, "QR", 2, 0});
  EXPECT_EQ(Exchange("QR\r").substr(0, 4), "QR\r\n");  // the first reaches it and is answered
  Exchange("QS\r");
  for (int i = 0; i < 2; ++i) {
    const std::string answer = Exchange("QR\r", 0.05);
    EXPECT_EQ(answer.find("QR"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\r\n0,"), std::string::npos) << "records keep coming: " << answer;
  }
  // Other lines, and control characters, pass as before; the line held back passes once the
  // line is sound again.
  Make("");
  model->SetFault({FaultKind::kLoseLine, "QR", 1, 0});
  EXPECT_EQ(Exchange(Query()), Echo() + Answer());
  EXPECT_EQ(Exchange("\x14").front(), '0');
  model->Receive("S", now);
  EXPECT_EQ(Collect(0.01), "");
  model->ClearFault();
  EXPECT_EQ(Exchange("F\r"), Echo() + Answer());
}

}  // namespace
}  // namespace brellix::sim::testing
