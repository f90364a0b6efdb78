// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The transfer primitives on exact bytes: the scripted port records every byte with the time of
// the virtual clock it was written at.
#include <gtest/gtest.h>

#include <bit>
#include <stdexcept>

#include "TransferFixture.h"
#include "automation/Error.h"

namespace brellix::testing {
namespace {

using Primitives = TransferFixture;

TEST_F(Primitives, SendWord16SendsHighThenLowByteEachEchoedAndAcknowledged) {
  const struct {
    std::int16_t value;
    std::string bytes;
  } cases[] = {{-2, "\xFF\xFE"}, {300, "\x01\x2C"}, {0, std::string("\0\0", 2)}};
  for (const auto& c : cases) {
    ScriptedPort fresh(clock);
    transfer.BindCalPort(fresh);
    fresh.On(c.bytes.substr(0, 1), c.bytes.substr(0, 1));
    fresh.On(ACK + c.bytes.substr(1, 1), c.bytes.substr(1, 1));
    transfer.SendWord16(c.value);
    EXPECT_FALSE(transfer.transferError) << c.value;
    const auto& writes = fresh.Writes();
    ASSERT_EQ(writes.size(), 4u) << c.value;
    EXPECT_EQ(fresh.Written(), c.bytes.substr(0, 1) + ACK + c.bytes.substr(1, 1) + ACK);
    EXPECT_NEAR(writes[2].time - writes[1].time, 0.3, 1e-9) << "0.3 s between the two bytes";
    EXPECT_EQ(writes[3].time, writes[2].time);
  }
  EXPECT_EQ(transfer.transferLog, "\xFF\xFE\x01\x2C" + std::string("\0\0", 2)) << "the echoes";
}

TEST_F(Primitives, SendWord32SendsFourBytesWithoutAPause) {
  const std::string bytes = "\x3F\x80" + std::string("\0\0", 2);
  port.On(bytes.substr(0, 1), bytes.substr(0, 1));
  for (std::size_t i = 1; i < 4; ++i) port.On(ACK + bytes.substr(i, 1), bytes.substr(i, 1));
  transfer.SendWord32(std::bit_cast<std::uint32_t>(1.0f));
  EXPECT_FALSE(transfer.transferError);
  EXPECT_EQ(port.Written(),
            "\x3F" + ACK + "\x80" + ACK + std::string("\0", 1) + ACK + std::string("\0", 1) + ACK);
  EXPECT_EQ(port.Writes().back().time, port.Writes().front().time);
}

TEST_F(Primitives, AWrongOrRefusedEchoStopsTheWord) {
  struct Case {
    std::string name;
    std::string echo;
    std::string log;
  };
  const Case cases[] = {
      {"wrong echo", "\x41", "[byte 0x40 of matrix entry (2,5) came back as 0x41]"},
      // What the controller sends after its NAK is kept.
      {"refused", NAK + "E106 Download aborted\r\n>",
       "[byte 0x40 of matrix entry (2,5) was refused with NAK]E106 Download aborted\r\n>"},
      {"silence", "", "[the controller fell silent: no echo of byte 0x40 of matrix entry (2,5)]"},
  };
  for (const auto& c : cases) {
    ScriptedPort fresh(clock);
    ScriptedUserInterface boxes;
    calibration::CalTransfer t(*clock, boxes, {});
    t.BindCalPort(fresh);
    t.sending = "matrix entry (2,5)";
    if (!c.echo.empty()) fresh.On("\x40", c.echo);
    const double before = clock->Now();
    t.SendWord16(0x4041);
    EXPECT_TRUE(t.transferError) << c.name;
    EXPECT_EQ(fresh.Written(), "\x40") << c.name << ": no acknowledgement, no second byte";
    EXPECT_EQ(t.transferLog, c.log) << c.name;
    ASSERT_EQ(boxes.Boxes().size(), 1u) << c.name;
    EXPECT_EQ(boxes.Boxes()[0].text, "Error sending byte");
    EXPECT_EQ(boxes.Boxes()[0].buttons, MessageButtons::Ok);
    if (c.echo.empty()) {
      EXPECT_NEAR(clock->Now() - before, 0.35, 1e-9) << "one port time-out";
    }
  }
}

// A port whose reads fail as a port that went away does.
class FailingPort : public ScriptedPort {
 public:
  using ScriptedPort::ScriptedPort;
  std::int32_t ReadByte() override {
    throw automation::Error(automation::runtime::kDeviceIoError, "Device I/O error");
  }
  std::int32_t WriteChars(const std::string&, std::int32_t) override { return 0; }
};

TEST_F(Primitives, APortThatFailsIsAFailedTransferNotASentByte) {
  FailingPort failing(clock);
  transfer.BindCalPort(failing);
  transfer.sending = "the tool frame byte";
  transfer.SendByteEchoed(3);
  EXPECT_TRUE(transfer.transferError);
  EXPECT_EQ(transfer.transferLog,
            "[the port failed while byte 0x03 of the tool frame byte was being echoed: Device I/O "
            "error]");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error sending byte"});
  // A refused write shows "Write Failed".
  EXPECT_FALSE(transfer.WriteChecked("qc\r", 3));
  EXPECT_EQ(BoxTexts().back(), "Write Failed");
}

TEST_F(Primitives, AckByteWithInputWaitingIsAnUnexpectedEcho) {
  port.Reply("??");
  transfer.AckByte();
  EXPECT_TRUE(transfer.transferError);
  EXPECT_EQ(port.Written(), ACK);
  EXPECT_EQ(transfer.transferLog, "??");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Got unexpected echo"});
  // Nothing waiting: the acknowledgement is all.
  calibration::CalTransfer quiet(*clock, ui, {});
  quiet.BindCalPort(port);
  quiet.AckByte();
  EXPECT_FALSE(quiet.transferError);
}

TEST_F(Primitives, DrainReplyReadsWhatHasArrivedLoggingAllButTheFirst) {
  const struct {
    std::string waiting;
    std::string logged;
    std::string left;
  } cases[] = {
      {"\r", "", ""},                             // one character: read, not logged
      {"\r\n>", "\n>", ""},                       // the rest of a plain answer
      {"\r\nxy" + ACK + "z", "\nxy" + ACK, "z"},  // up to an ACK or NAK
      {ACK + "z", "", "z"},                       // the first is an ACK: nothing more
  };
  for (const auto& c : cases) {
    ScriptedPort fresh(clock);
    calibration::CalTransfer t(*clock, ui, {});
    t.BindCalPort(fresh);
    fresh.Reply(c.waiting);
    t.DrainReply();
    EXPECT_EQ(t.transferLog, c.logged) << c.waiting;
    EXPECT_EQ(fresh.Unread(), c.left) << c.waiting;
    EXPECT_FALSE(t.transferError);
  }
  // Nothing comes after the ACK: one time-out, and the download goes on.
  const double before = clock->Now();
  transfer.DrainReply();
  EXPECT_NEAR(clock->Now() - before, 0.35, 1e-9);
  EXPECT_FALSE(transfer.transferError);
}

TEST_F(Primitives, SendLineLogsToTheAckOrNakAndASilentControllerFailsIt) {
  port.On("CD A\r", "CD A\r\n" + ACK + "\r\n>");
  transfer.SendLine("CD A");
  EXPECT_EQ(port.Written(), "CD A\r");
  EXPECT_EQ(transfer.transferLog, "CD A\r\n" + ACK);
  EXPECT_EQ(port.Unread(), "\r\n>") << "no drain";
  // A refusal ends the line too, and is no transfer error.
  port.On("DSfr,99999\r", "DSfr,99999\r\n" + NAK + "E102 Invalid argument\r\n>");
  transfer.SendLine("DSfr,99999");
  EXPECT_TRUE(transfer.transferLog.ends_with("DSfr,99999\r\n" + NAK));
  EXPECT_FALSE(transfer.transferError);
  // Silence for a port time-out is; the next line reads what the refusal left first.
  transfer.transferLog.clear();
  transfer.SendLine("DN FT4321");
  EXPECT_TRUE(transfer.transferError);
  EXPECT_EQ(transfer.transferLog,
            "E102 Invalid argument\r\n>"
            "[the controller fell silent: no ACK or NAK after \"DN FT4321\"]");
  EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(Primitives, ARefusedSettingFailsTheTransferWhereRefusalsDo) {
  // While the settings of a download go out, a refusal is a value the controller did not take.
  transfer.refusalFails = true;
  port.On("DSfc,7000\r", "DSfc,7000\r\n" + NAK + "E102 Invalid argument\r\n>");
  EXPECT_EQ(transfer.SendLine("DSfc,7000"), static_cast<unsigned char>(NAK[0]));
  EXPECT_TRUE(transfer.transferError);
  EXPECT_TRUE(transfer.transferLog.ends_with("[the controller refused \"DSfc,7000\"]"))
      << transfer.transferLog;
  // SendCalCommand keeps the refusal's report in the log, all of it.
  port.PurgeBuffers(0);
  transfer.transferError = false;
  port.On("DSfc,7001\r", "DSfc,7001\r\n" + NAK + "E102 Invalid argument\r\n>");
  transfer.SendCalCommand("DSfc,7001");
  EXPECT_TRUE(transfer.transferLog.ends_with("\"DSfc,7001\"]E102 Invalid argument\r\n>"))
      << transfer.transferLog;
}

// Saving the run-time memory writes the permanent memory, which takes the controller longer
// than the port's time-out: an ACK after 0.5 s is an ACK, not a controller fallen silent.
TEST_F(Primitives, TheStoreLineWaitsWhatWritingThePermanentMemoryTakes) {
  const std::size_t write = port.Writes().size() + 1;
  port.AfterWrite(write, "RS\r\n").AfterWrite(write, ACK + "\r\n>", 0.5);
  const double start = clock->Now();
  EXPECT_EQ(transfer.SendLine("RS"), static_cast<unsigned char>(ACK[0]));
  EXPECT_NEAR(clock->Now() - start, 0.5, 1e-9);
  EXPECT_FALSE(transfer.transferError);
  EXPECT_EQ(transfer.transferLog, "RS\r\n" + ACK);

  // No answer at all within that bound ends as a refusal would: no transfer error.
  port.PurgeBuffers(0);
  transfer.transferLog.clear();
  const double again = clock->Now();
  EXPECT_EQ(transfer.SendLine("RS"), static_cast<unsigned char>(NAK[0]));
  EXPECT_NEAR(clock->Now() - again, 0.35 + 0.6, 1e-9);
  EXPECT_FALSE(transfer.transferError);
  EXPECT_EQ(transfer.transferLog, "[no ACK or NAK after \"RS\" within the time the store takes]");
  // Other lines get the port's time-out, as before.
  const double other = clock->Now();
  transfer.SendLine("DV3F");
  EXPECT_NEAR(clock->Now() - other, 0.35, 1e-9);
  EXPECT_TRUE(transfer.transferError);
}

TEST_F(Primitives, TheUnlockCodeShowsMaskedInTheLogAndTheSilenceNote) {
  port.On("KVM3158926\r", "kvm3158926\r\n" + ACK + "\r\n>");
  transfer.SendCalCommand("KVM3158926");
  EXPECT_EQ(transfer.transferLog, "**********\r\n" + ACK + "\n>");
  transfer.transferLog.clear();
  transfer.SendCalCommand("kvm3158926");
  EXPECT_EQ(transfer.transferLog,
            "[the controller fell silent: no ACK or NAK after the unlock code]");
  // A code that arrives in pieces is masked as soon as it is whole.
  transfer.transferLog.clear();
  transfer.Log("xxKVM31");
  transfer.Log("58926yy");
  EXPECT_EQ(transfer.transferLog, "xx**********yy");
}

TEST_F(Primitives, ReadWhileWaitingNeverWaits) {
  const double before = clock->Now();
  EXPECT_FALSE(transfer.ReadWhileWaiting('>'));
  EXPECT_EQ(clock->Now(), before);
  EXPECT_EQ(transfer.transferLog, "");
  port.Reply("ab>cd");
  EXPECT_TRUE(transfer.ReadWhileWaiting('>'));
  EXPECT_EQ(transfer.transferLog, "ab>");
  EXPECT_EQ(port.Unread(), "cd");
  // Waiting for code 0 does not take the start for it.
  port.Reply(std::string("x\0", 2));
  EXPECT_TRUE(transfer.ReadWhileWaiting('\0'));
  EXPECT_EQ(port.Unread(), "");
}

TEST_F(Primitives, WaitForQuietReturnsOnceTwoCountsOneIntervalApartAgree) {
  // A dump that keeps arriving for a second, in pieces 0.2 s apart.
  for (int i = 0; i < 5; ++i) port.Reply("line " + std::to_string(i) + "\r\n", 0.2 * (i + 1));
  const double before = clock->Now();
  transfer.WaitForQuiet(0.3);
  const double waited = clock->Now() - before;
  EXPECT_EQ(port.InputCount(), 40) << "all of it";
  EXPECT_NEAR(waited, 1.5, 1e-9) << "the counts at 0.9 and 1.2 s differ, at 1.2 and 1.5 s agree";
  // A line that never settles is read after twenty intervals.
  for (int i = 0; i < 100; ++i) port.Reply("x", 0.1 * (i + 1));
  const double start = clock->Now();
  transfer.WaitForQuiet(0.3);
  EXPECT_NEAR(clock->Now() - start, 0.3 * 21, 1e-9);
}

TEST_F(Primitives, StepCommandWaitsShowsYieldsAndSends) {
  port.On("TF 3\r", Plain("TF 3"));
  const double before = clock->Now();
  const std::size_t yields = ui.Yields();
  transfer.StepCommand("Setting Tool Frame Number", "TF 3");
  EXPECT_NEAR(port.Writes()[0].time - before, 0.3, 1e-9);
  EXPECT_EQ(Labels(), std::vector<std::string>{"Setting Tool Frame Number"});
  EXPECT_EQ(ui.Yields(), yields + 1);
  EXPECT_EQ(port.Unread(), "") << "the reply drained";
  calibration::CalTransfer::StepProgress(*view);
  calibration::CalTransfer::StepProgress(*view);
  EXPECT_EQ(view->Value(), 2.0f);
}

}  // namespace
}  // namespace brellix::testing
