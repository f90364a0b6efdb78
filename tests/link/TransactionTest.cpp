// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "brellix/ErrorNumbers.h"

namespace brellix::testing {
namespace {

// Kept apart from the text that follows, because a hexadecimal escape takes in every hex digit
// after it: "\x15E005" in one literal would be a single oversized escape and not NAK followed by
// E005.
const std::string ACK(1, '\x06');
const std::string NAK(1, '\x15');
// A std::string and not a literal, so that "SB" + CR compiles; two literals cannot be added.
const std::string CR = "\r";
const std::string LF = "\n";

class Transaction : public ControllerFixture {
 protected:
  // Every test of this suite starts with an open port, without which SendCommand raises
  // kNoPortOpen.
  void SetUp() override { Open(); }
};

TEST_F(Transaction, ReturnsEverythingReceivedUpToThePrompt) {
  struct Case {
    std::string name;
    std::string reply;
  };
  const Case cases[] = {
      {"echo, ACK, CR, LF, prompt", "A" + ACK + CR + LF + ">"},
      {"ACK, CR, prompt", ACK + CR + ">"},
      {"query value between two ACKs", "SF" + CR + ACK + "SF 1000" + CR + LF + ACK + CR + LF + ">"},
      {"query without line feeds", "SF" + CR + ACK + "1000" + CR + ACK + CR + ">"},
      // A refusal after the acknowledgement ends the reply without an error.
      {"NAK after ACK CR", "CL1" + CR + ACK + CR + NAK + "E007 x>"},
  };
  for (const auto& c : cases) {
    port->On("X\r", c.reply);
    EXPECT_EQ(controller->SendCommand("X"), c.reply) << c.name;
    // Nothing may be left unread, or it would be waiting as stale input when the next case sends
    // its command.
    EXPECT_EQ(port->Unread(), "") << c.name;
  }
  // One line for each of the five cases, so no reply here caused a repeat.
  EXPECT_EQ(port->Written(), "X\rX\rX\rX\rX\r");
}

TEST_F(Transaction, WaitsForASecondAckAfterPayloadLines) {
  // After ACK CR LF the next character must be ">" or a further ACK CR must come.
  port->On("X\r", ACK + CR + LF + "1,2" + CR + LF);
  double start = clock->Now();
  auto e = ErrorOf([&] { controller->SendCommand("X"); });
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  EXPECT_EQ(e.Description(), "The controller is off or not responding.");
  // The wait is the 350 ms set at construction, measured on the virtual clock. The tolerance
  // covers floating-point rounding.
  EXPECT_NEAR(clock->Now() - start, 0.35, 1e-9);
}

TEST_F(Transaction, SilenceIsReportedWithTheTextOfItsPlace) {
  struct Case {
    std::string name;
    std::string reply;
    std::string description;
  };
  // The error number is the same for all; the capitals and the final full stop tell at which stage
  // the reply stopped. Callers may compare these texts, so they are matched exactly.
  const Case cases[] = {
      {"nothing at all", "", "The Controller is Off or Not Responding"},
      {"echo without ACK", "SB" + CR, "The controller is off or not responding"},
      {"refusal without prompt", NAK + "E005", "The controller is off or not responding"},
      {"ACK without CR", "SB" + CR + ACK, "The controller is off or not responding."},
  };
  for (const auto& c : cases) {
    port->On("SB\r", c.reply);
    auto e = ErrorOf([&] { controller->SendCommand("SB"); });
    EXPECT_EQ(e.Number(), errc::kNotResponding) << c.name;
    EXPECT_EQ(e.Description(), c.description) << c.name;
  }
}

TEST_F(Transaction, AsciiRefusalCarriesTheControllersCode) {
  port->On("XX\r", NAK + "E005 x>");
  // Set to the opposite mode first, so that the 0 read at the end must come from the refusal,
  // whose code arrived as text.
  ControllerInternals::SetDataMode(*controller, 1);
  auto e = ErrorOf([&] { controller->SendCommand("XX"); });
  EXPECT_EQ(e.Number(), errc::FromController(5));
  EXPECT_EQ(e.Description(), "Error Message From Controller: E005 x>");
  EXPECT_EQ(ControllerInternals::DataMode(*controller), 0);
}

TEST_F(Transaction, BinaryRefusalIsRewrittenInDecimal) {
  // The code is two bytes, high byte first: 0x00 0x69 is 0 * 256 + 105 = 105. The length is passed
  // because the zero byte would otherwise end the string at once.
  port->On("XX\r", NAK + "E" + std::string("\x00\x69", 2) + ">");
  auto e = ErrorOf([&] { controller->SendCommand("XX"); });
  EXPECT_EQ(e.Number(), errc::FromController(105));
  EXPECT_EQ(e.Description(), "Error Message From Controller: E105>");
  EXPECT_EQ(ControllerInternals::DataMode(*controller), 1);
}

TEST_F(Transaction, RefusalWithoutANumberIsATypeMismatch) {
  // There are two bytes after the E, as in the binary refusal above, so length alone does not make
  // a code binary. The letters give no number, and the runtime's own error comes out instead of
  // one from the controller.
  port->On("XX\r", NAK + "Exy>");
  auto e = ErrorOf([&] { controller->SendCommand("XX"); });
  EXPECT_EQ(e.Number(), automation::runtime::kTypeMismatch);
}

TEST_F(Transaction, RefusesEmptyAndStreamingCommandsBeforeWriting) {
  struct Case {
    std::string command;
    std::uint32_t number;
  };
  // Blanks and tabs alone count as empty, QS is refused in any mix of case, and 0x14 is the ^T
  // (20) that the message names.
  const Case cases[] = {
      {"", errc::kEmptyCommand},          {"   ", errc::kEmptyCommand},
      {"\t \t", errc::kEmptyCommand},     {"QS", errc::kCommandNotAllowed},
      {"qs", errc::kCommandNotAllowed},   {"qS", errc::kCommandNotAllowed},
      {"\x14", errc::kCommandNotAllowed},
  };
  for (const auto& c : cases) {
    auto e = ErrorOf([&] { controller->SendCommand(c.command); });
    EXPECT_EQ(e.Number(), c.number) << "[" << c.command << "]";
  }
  EXPECT_EQ(port->Written(), "");
  EXPECT_EQ(ErrorOf([&] { controller->SendCommand("QS"); }).Description(),
            "The commands 'QS' and '^T'(ascii 20) are not allowed by this method.");
  EXPECT_EQ(ErrorOf([&] { controller->SendCommand(" "); }).Description(),
            "You cannot send an empty command");

  // Only the exact texts are refused.
  port->On("QSX\r", "QSX" + CR + ACK + CR + ">").On("QS \r", "QS " + CR + ACK + CR + ">");
  // The trailing space of "QS " is kept both in the comparison and on the line, which is why it
  // gets past the check.
  controller->SendCommand("QSX");
  controller->SendCommand("QS ");
  EXPECT_EQ(port->Written(), "QSX\rQS \r");
}

TEST_F(Transaction, PerCallTimeOutIsRestoredOnSuccessAndFailure) {
  controller->TimeOut(0.5);
  port->On("RS\r", "RS" + CR + ACK + CR + LF + ">");
  controller->SendCommand("RS", 0.6);
  EXPECT_DOUBLE_EQ(controller->TimeOut(), 0.5);
  EXPECT_EQ(port->TimeoutMilliseconds(), 500);

  double start = clock->Now();
  // The one scripted answer was used up by the first call, so this one meets silence and leaves by
  // an exception.
  EXPECT_THROW(controller->SendCommand("RS", 0.6), automation::Error);
  EXPECT_NEAR(clock->Now() - start, 0.6, 1e-9);  // the silent read waited 600 ms
  EXPECT_DOUBLE_EQ(controller->TimeOut(), 0.5);
  EXPECT_EQ(port->TimeoutMilliseconds(), 500);

  std::vector<std::string> timeouts;
  for (const auto& call : port->Calls())
    if (call.rfind("SetTimeout", 0) == 0) timeouts.push_back(call);
  // After the constructor's 350 and the caller's 500, each call adds a pair, 600 and then 500. The
  // second pair shows the old value being put back on the failing path too.
  const std::vector<std::string> expected = {"SetTimeout(350)", "SetTimeout(500)",
                                             "SetTimeout(600)", "SetTimeout(500)",
                                             "SetTimeout(600)", "SetTimeout(500)"};
  EXPECT_EQ(timeouts, expected);
}

TEST_F(Transaction, LostLineIsSentAgainAtMostThreeTimes) {
  // Here the NAK comes after the acknowledgement and other text and ends with CR, which makes it a
  // request to repeat the line and not a refusal with a code.
  const std::string lost = "SB" + CR + ACK + "x" + NAK + CR;
  port->On("SB\r", lost).On("SB\r", "SB" + CR + ACK + CR + LF + ">");
  EXPECT_EQ(controller->SendCommand("SB"), "SB" + CR + ACK + CR + LF + ">");
  EXPECT_EQ(port->Written(), "SB\rSB\r");

  // Four lost replies use up the first sending and its three repeats, after which the command
  // fails as not responding.
  port->On("SB\r", lost).On("SB\r", lost).On("SB\r", lost).On("SB\r", lost);
  auto e = ErrorOf([&] { controller->SendCommand("SB"); });
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  // Written keeps growing through the test, so the two lines of the first part stand in front of
  // these four.
  EXPECT_EQ(port->Written(), "SB\rSB\r" + std::string("SB\rSB\rSB\rSB\r"));
}

// A controller that answers a line only after the time-out: the late reply must never be taken
// for the next line's, whichever line that is and however much of the late reply came in time.
TEST_F(Transaction, ALateReplyIsNeverTakenForAnotherLine) {
  const std::string sf = "SF" + CR + LF + ACK + "SF 100" + CR + LF + ACK + CR + LF + ">";
  const std::string sfAgain = "SF" + CR + LF + ACK + "SF 200" + CR + LF + ACK + CR + LF + ">";
  const std::string sa = "SA" + CR + LF + ACK + "SA 8" + CR + LF + ACK + CR + LF + ">";
  const std::string sm = "SM" + CR + LF + ACK + "SM 1" + CR + LF + ACK + CR + LF + ">";
  struct Case {
    std::string name;
    std::string inTime;  // what of the first line's reply comes within the time-out
    std::string late;    // and what comes 0.45 s after the line went out
    std::string next;    // the line sent after the time-out
    std::string nextReply;
  };
  const Case cases[] = {
      {"a query's late reply, then another query", "", sf, "SA", sa},
      {"a late refusal", "", "SF" + CR + LF + NAK + "E102 Bad argument" + CR + LF + ">", "SA", sa},
      // Both answers carry one echo: the late one comes first and answers the line; the other
      // is dropped before the next line's.
      {"the same line again", "", sf, "SF", sf},
      {"only the echo came in time", "SF" + CR + LF + ACK, "SF 100" + CR + LF + ACK + CR + LF + ">",
       "SA", sa},
      {"a late value that holds a prompt", "",
       "MD" + CR + LF + ACK + "0: fz>400" + CR + LF + ACK + CR + LF + ">", "SA", sa},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock->Pause(10.0);  // the last case's late replies are long past
    port->PurgeBuffers(0);
    const std::size_t sent = port->Writes().size();
    port->AfterWrite(sent + 1, c.inTime).AfterWrite(sent + 1, c.late, 0.45);
    port->AfterWrite(sent + 2, c.next == "SF" ? sfAgain : c.nextReply, 0.2);
    auto e = ErrorOf([&] { controller->SendCommand("SF"); });
    EXPECT_EQ(e.Number(), errc::kNotResponding);
    EXPECT_EQ(controller->SendCommand(c.next), c.nextReply);
    // And the line after that gets its own reply too.
    port->AfterWrite(sent + 3, sm, 0.3);  // after what the controller still owes
    EXPECT_EQ(controller->SendCommand("SM"), sm);
    EXPECT_EQ(port->Unread(), "");
  }
}

TEST_F(Transaction, ALateReplyWithoutTheNextLinesEchoIsAClearError) {
  // The controller answers the line that timed out, and never the next one.
  port->On("SF\r", "SF" + CR + LF + ACK + "SF 100" + CR + LF + ACK + CR + LF + ">", 0.45);
  EXPECT_THROW(controller->SendCommand("SF"), automation::Error);
  auto e = ErrorOf([&] { controller->SendCommand("SA"); });
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  EXPECT_NE(e.Detail().find("the late reply of an earlier line (\"SF\"), not the echo of \"SA\""),
            std::string::npos)
      << e.Detail();
  // Long after, a controller that echoes nothing is read as before.
  clock->Pause(10.0);
  port->On("X\r", ACK + CR + ">");
  EXPECT_EQ(controller->SendCommand("X"), ACK + CR + ">");
}

// A monitor report whose text holds ">" came in place of a reply, the rest of its line and the
// reply after it still on their way: the report is read to its prompt, and the next command
// reads its own reply, not "400" and the reply of the line before.
TEST_F(Transaction, AReportEndsAtItsPromptNotAtAPromptInItsText) {
  const std::string report = "E110 Monitor condition 0: fz>400" + CR + LF + ">";
  const std::size_t sent = port->Writes().size();
  port->AfterWrite(sent + 1, "SF" + CR + LF + NAK + "E110 Monitor condition 0: fz>");
  port->AfterWrite(sent + 1, "400" + CR + LF + ">", 0.001);
  port->AfterWrite(sent + 1, ACK + "100" + CR + LF + ACK + CR + LF + ">", 0.002);
  auto e = ErrorOf([&] { controller->SendCommand("SF"); });
  EXPECT_EQ(e.Number(), errc::FromController(110));
  EXPECT_EQ(e.Description(), "Error Message From Controller: " + report);
  const std::string sa = "SA" + CR + LF + ACK + "SA 8" + CR + LF + ACK + CR + LF + ">";
  port->AfterWrite(sent + 2, sa, 0.01);
  EXPECT_EQ(controller->SendCommand("SA"), sa);
  EXPECT_EQ(port->Unread(), "");
  // A pending report's text may hold ">" too: it is the controller's to tell, whole.
  port->Reply(NAK + "E111 Monitor condition 1: tz>20" + CR + LF + ">");
  auto pending = ErrorOf([&] { controller->SendCommand("SB"); });
  EXPECT_EQ(pending.Number(), errc::FromController(111));
  EXPECT_EQ(pending.Description(), "E111 Monitor condition 1: tz>20");
}

TEST_F(Transaction, ControllerThatNeverFinishesItsReplyIsCutOff) {
  // "QS " passes the check and a controller that ignores the space starts streaming.
  std::string records;
  // Each record is 45 characters, 135,000 in all, and none holds a prompt, so the reply has no end
  // to find.
  for (int i = 0; i < 3000; ++i) records += "0,    60,   -90,   400,   125,   -50,    20\r\n";
  port->On("QS \r", "QS " + CR + ACK + CR + records);
  auto e = ErrorOf([&] { controller->SendCommand("QS "); });
  EXPECT_EQ(e.Number(), errc::kNotResponding);
  EXPECT_EQ(e.Description(), "The controller is off or not responding.");
}

TEST_F(Transaction, MonitorReportAfterSwitchingMonitoringOnIsSkipped) {
  const std::string reply =
      "SM1" + CR + ACK + ">" + NAK + "E104 overload" + CR + ACK + CR + LF + ">";
  port->On("SM1\r", reply);
  EXPECT_EQ(controller->SendCommand("SM1"), reply);
}

TEST_F(Transaction, StaleInputWithoutAReportIsDropped) {
  port->Reply("abc");
  port->On("SB\r", "SB" + CR + ACK + CR + ">");
  EXPECT_EQ(controller->SendCommand("SB"), "SB" + CR + ACK + CR + ">");
}

TEST_F(Transaction, PendingMonitorReportFailsBeforeTheCommandIsWritten) {
  port->Reply(NAK + "E104 low" + CR + ">");
  auto e = ErrorOf([&] { controller->SendCommand("SB"); });
  EXPECT_EQ(e.Number(), errc::FromController(104));
  EXPECT_EQ(e.Description(), "E104 low");
  EXPECT_EQ(port->Written(), "");
  // The purge comes last, so the remains of the report are not taken for the reply to the next
  // command.
  EXPECT_EQ(port->Calls().back(), "PurgeBuffers(15)");
}

TEST_F(Transaction, PendingReportIsCompletedAndFoundAfterOtherLines) {
  // The report arrives in two bursts, after a line of stale output.
  port->Reply("1,2,3" + CR + NAK + "E1");
  // The delay of 0.1 s is shorter than the 350 ms time-out, so the read waits for the second
  // burst, and "E1" and "21" join to give 121.
  port->Reply("21 high" + CR + ">", 0.1);
  auto e = ErrorOf([&] { controller->SendCommand("SB"); });
  EXPECT_EQ(e.Number(), errc::FromController(121));
  EXPECT_EQ(e.Description(), "E121 high");
}

TEST_F(Transaction, PendingReportOutsideTheMonitorRangeIsDropped) {
  // 160 is not treated as a monitor report, so it is dropped like other stale input and the
  // command goes out.
  port->Reply(NAK + "E160 other" + CR + ">");
  port->On("SB\r", "SB" + CR + ACK + CR + ">");
  EXPECT_NO_THROW(controller->SendCommand("SB"));
  EXPECT_EQ(port->Written(), "SB\r");
}

TEST_F(Transaction, PendingBinaryReportIsRewrittenInDecimal) {
  // A waiting report is decoded by the current mode, so that must be binary for the bytes 0x00
  // 0x69 to be read as 105.
  ControllerInternals::SetDataMode(*controller, 1);
  port->Reply(NAK + "E" + std::string("\x00\x69", 2) + " low" + CR + ">");
  auto e = ErrorOf([&] { controller->SendCommand("SB"); });
  EXPECT_EQ(e.Number(), errc::FromController(105));
  EXPECT_EQ(e.Description(), "E105 low");
}

TEST_F(Transaction, PendingReportThatNeverEndsIsSilence) {
  // With no line end or prompt the report cannot be completed, and the error has the same text as
  // for no reply at all.
  port->Reply(NAK + "E104 low");
  auto e = ErrorOf([&] { controller->SendCommand("SB"); });
  EXPECT_EQ(e.Description(), "The Controller is Off or Not Responding");
}

TEST_F(Transaction, BiasCommandsWriteExactlyTheirLines) {
  port->On("SB\r", "SB" + CR + ACK + CR + LF + ">")
      .On("SU\r", "SU" + CR + ACK + CR + LF + ">")
      .On("SZ\r", "SZ" + CR + ACK + CR + LF + ">");
  controller->Bias();
  controller->UnBias();
  controller->DeleteAllBiases();
  EXPECT_EQ(port->Written(), "SB\rSU\rSZ\r");
}

TEST_F(Transaction, BiasRefusedByTheControllerReachesTheCaller) {
  // The refusal follows the echo with no acknowledgement between them, so it raises an error; the
  // code is read as a number, and 012 gives 12.
  port->On("SB\r", "SB" + CR + NAK + "E012 bad>");
  auto e = ErrorOf([&] { controller->Bias(); });
  EXPECT_EQ(e.Number(), errc::FromController(12));
}

TEST_F(Transaction, RunningStreamIsStoppedFirst) {
  // The flag is set directly, so no start command shows up in what was written.
  ControllerInternals::SetStreaming(*controller, true);
  // A last record can still arrive ahead of the echo of QR, and it has to be skipped to reach the
  // acknowledgement.
  port->On("QR\r", "1,2,3\r" + std::string("QR\r") + ACK + CR + LF + ">");
  port->On("SB\r", "SB" + CR + ACK + CR + LF + ">");
  controller->Bias();
  EXPECT_EQ(port->Written(), "QR\rSB\r");
  EXPECT_FALSE(ControllerInternals::Streaming(*controller));
}

}  // namespace
}  // namespace brellix::testing
