// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Every read loop of the library that waits for one character or one record, fed a line that
// never stops sending and never sends what the loop waits for. The flood comes at once and the
// clock stands still, so only a bound on what a loop takes can end it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ConfigFixture.h"
#include "brellix/ErrorNumbers.h"

namespace brellix::testing {
namespace {

// A line of a stream that nobody stopped: no ACK, NAK or prompt in it.
const std::string kStreamLine = "0,    60,   -90,   400,   125,   -50,    20\r\n";

// The texts of the not-responding error, by where the silence was met.
const std::string kController = "The Controller is Off or Not Responding";
const std::string kAcknowledgement = "The controller is off or not responding";
const std::string kReply = "The controller is off or not responding.";
const std::string kReset = "Controller is off or is not responding";
const std::string kCalInfo = "Controller is off or not responding.";

// No loop may take more than this from the flood.
constexpr std::size_t kMostTaken = 2 * 1024 * 1024;
// But the stop of a stream: its first "QR" reads through what the system's buffers may hold
// ahead of the echo (16 MiB), each one sent again through 256 KiB more.
constexpr std::size_t kMostTakenByTheStop = 17 * 1024 * 1024;

class Flood : public ConfigFixture {
 protected:
  using ConfigFixture::Fresh;
  // A stream started in the given data mode, with line feeds known to be on, on a controller
  // whose generation a restart told (so that no record is read first to learn its length).
  void StartStream(bool binary, bool checksum) {
    ControllerInternals::SetControllerVersionFlag(*controller, 0);
    if (binary) {
      ExpectPlain("CDB");
      controller->DataMode(1);
    }
    if (checksum) {
      ExpectPlain("CDE");
      controller->checkSum(true);
    }
    ExpectValue("CL", "Line feeds enabled");
    Expect("QS", "QS" + CR + ACK + CR);
    controller->StartStreaming();
  }
  // What the calibration information read sends before it reads the record itself.
  void ScriptRecordReadUpTo() {
    // The frame's name and number, each asked for once.
    ExpectBeforeTheRecord();
    ExpectValue("TF", "0) BASE, 0, 0, 0, 0, 0, 0, SN FT1234");
  }
};

struct Case {
  std::string name;
  std::function<void(Flood&, ScriptedPort&)> script;
  std::function<void(Controller&)> action;
  std::uint32_t number;
  std::string description;  // empty: not looked at
  std::string detail;       // a piece of the detail; empty: not looked at
  std::size_t mostTaken = kMostTaken;
};

// Lets the table reach the fixture's helpers.
class FloodCases : public Flood {
 public:
  void StartStreamFor(bool binary, bool checksum) { StartStream(binary, checksum); }
  void ScriptRecordRead() { ScriptRecordReadUpTo(); }
  void PlainFor(const std::string& c) { ExpectPlain(c); }
};

TEST_F(FloodCases, EveryLoopEndsWithItsError) {
  using Port = ScriptedPort;
  const Case cases[] = {
      // The command transaction.
      {"the echo before ACK or NAK", [](Flood&, Port& p) { p.Flood(kStreamLine); },
       [](Controller& c) { c.SendCommand("SB"); }, errc::kNotResponding, kAcknowledgement,
       "without an ACK or a NAK"},
      {"a refusal's report", [](Flood&, Port& p) { p.FloodOn("SB\r", "SB\r" + NAK, "E105 x"); },
       [](Controller& c) { c.SendCommand("SB"); }, errc::kNotResponding, kAcknowledgement,
       "without the prompt that ends a refusal's report"},
      {"the reply after the ACK", [](Flood&, Port& p) { p.FloodOn("SF\r", "SF\r" + ACK, "x"); },
       [](Controller& c) { c.SendCommand("SF"); }, errc::kNotResponding, kReply,
       "without the end of the reply"},
      {"a pending report without its prompt",
       [](Flood&, Port& p) {
         p.Reply(NAK + "E110 Monitor condition 0");
         p.Flood(" still talking");
       },
       [](Controller& c) { c.SendCommand("SB"); }, errc::kNotResponding, kController,
       "without the prompt that ends its report"},
      // Records and streams.
      {"an ASCII record", [](Flood&, Port& p) { p.Flood("x"); },
       [](Controller& c) { c.QuickData(); }, errc::kRecordShape, "", "\"xxxx"},
      {"a binary record",
       [](Flood& f, Port& p) {
         static_cast<FloodCases&>(f).PlainFor("CDB");
         p.FloodOn("\x14", "", "x");
       },
       [](Controller& c) {
         c.DataMode(1);
         c.QuickData();
       },
       errc::kRecordShape, "", "more came after the 13 bytes"},
      {"ASCII stream lines of no record",
       [](Flood& f, Port& p) {
         static_cast<FloodCases&>(f).StartStreamFor(false, false);
         p.Flood("0,1,2\r\n");
       },
       [](Controller& c) { c.ReadStreaming(); }, errc::kRecordShape, "", "then"},
      {"ASCII stream without a line end",
       [](Flood& f, Port& p) {
         static_cast<FloodCases&>(f).StartStreamFor(false, false);
         p.Flood("7");
       },
       [](Controller& c) { c.ReadStreaming(); }, errc::kRecordShape, "", "without its line end"},
      {"ASCII stream of line ends only",
       [](Flood& f, Port& p) {
         static_cast<FloodCases&>(f).StartStreamFor(false, false);
         p.Flood("\r\n");
       },
       [](Controller& c) { c.ReadStreaming(); }, errc::kNotResponding, kController,
       "without a record"},
      {"an ASCII stream report without its prompt",
       [](Flood& f, Port& p) {
         static_cast<FloodCases&>(f).StartStreamFor(false, false);
         p.Reply(NAK + "E110 over\n");
         p.Flood("x");
       },
       [](Controller& c) { c.ReadStreaming(); }, errc::kNotResponding, kController,
       "without the prompt that ends its report"},
      {"a binary stream report without its prompt",
       [](Flood& f, Port& p) {
         static_cast<FloodCases&>(f).StartStreamFor(true, false);
         p.Reply(NAK + "E" + std::string(1, '\0') + "\x6E");
         p.Flood("x");
       },
       [](Controller& c) { c.ReadStreaming(); }, errc::kNotResponding, kController,
       "without the prompt that ends its report"},
      {"binary stream checksums that never add up",
       [](Flood& f, Port& p) {
         static_cast<FloodCases&>(f).StartStreamFor(true, true);
         p.Flood("\x01");
       },
       [](Controller& c) { c.ReadStreaming(); }, errc::kRecordShape, "", "added up"},
      {"stopping a stream: no echo",
       [](Flood& f, Port& p) {
         static_cast<FloodCases&>(f).StartStreamFor(false, false);
         p.Flood(kStreamLine);
       },
       [](Controller& c) { c.StopStreaming(); }, errc::kNotResponding, kController,
       "without the echo of \"QR\"", kMostTakenByTheStop},
      {"stopping a stream: no prompt after the echo",
       [](Flood& f, Port& p) {
         static_cast<FloodCases&>(f).StartStreamFor(false, false);
         p.FloodOn("QR\r", "QR\r", "x");
       },
       [](Controller& c) { c.StopStreaming(); }, errc::kNotResponding, kController,
       "without the prompt after \"QR\""},
      // The restart.
      {"a banner without its prompt",
       [](Flood&, Port& p) { p.FloodOn(CTRL_W, "\r\nVersion 6.01\r\n", "x"); },
       [](Controller& c) { c.Reset(); }, errc::kNotResponding, kReset,
       "without the prompt after its banner"},
      {"start-up output without a pause",
       [](Flood&, Port& p) { p.FloodOn(CTRL_W, "\r\nVersion 6.01\r\n>", "x"); },
       [](Controller& c) { c.Reset(); }, errc::kNotResponding, kReset,
       "without a pause after its start-up output"},
      {"a restart on a line that floods from the start",
       [](Flood&, Port& p) { p.Flood(kStreamLine); }, [](Controller& c) { c.Reset(); },
       errc::kNotResponding, kReset, "without the prompt after its banner"},
      // Monitoring.
      {"the monitoring query", [](Flood&, Port& p) { p.Flood(kStreamLine); },
       [](Controller& c) { ConfigInternals::ReadMonitoringState(c); }, errc::kNotResponding,
       kCalInfo, "without the answer to \"SM\""},
      {"erasing monitor conditions: no question", [](Flood&, Port& p) { p.Flood(kStreamLine); },
       [](Controller& c) { c.EraseAllMonitorConditions(); }, errc::kNotResponding, kAcknowledgement,
       "without its question"},
      {"erasing monitor conditions: no prompt",
       [](Flood&, Port& p) {
         p.On("MD*\r", "MD*\r\nErase all monitor conditions? ");
         p.FloodOn("Y\r", "Y\r\n", "x");
       },
       [](Controller& c) { c.EraseAllMonitorConditions(); }, errc::kNotResponding, kAcknowledgement,
       "without its prompt"},
      // The calibration information readers.
      {"a calibration value of the 16-bit controllers",
       [](Flood& f, Port& p) {
         static_cast<FloodCases&>(f).ScriptRecordRead();
         p.FloodOn("DX\r", "DX\r" + ACK + "FC=1000", "5");
       },
       [](Controller& c) {
         ConfigInternals::SetSupports16Bit(c, 1);
         CalInfoRecord record;
         ConfigInternals::ReadCalInfoRecord(c, 0, record);
       },
       errc::kCalibrationInfo, "The calibration info could not be read.",
       "without the end of a calibration value"},
      {"the memory editor of the older controllers",
       [](Flood& f, Port& p) {
         static_cast<FloodCases&>(f).ScriptRecordRead();
         p.FloodOn("EDDCE8\r", "EDDCE8\r", "x");
       },
       [](Controller& c) {
         ConfigInternals::SetSupports16Bit(c, 0);
         ConfigInternals::SetCalInfoBaseAddress(c, 0xDCE8);
         CalInfoRecord record;
         ConfigInternals::ReadCalInfoRecord(c, 0, record);
       },
       errc::kNotResponding, kCalInfo, "without the ':' it waited for"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    c.script(*this, *port);
    const double start = clock->Now();
    auto e = ErrorOf([&] { c.action(*controller); });
    EXPECT_EQ(e.Number(), c.number) << e.Message() << "\nwritten: " << port->Written();
    if (!c.description.empty()) {
      EXPECT_EQ(e.Description(), c.description);
    }
    if (!c.detail.empty()) {
      EXPECT_NE(e.Detail().find(c.detail), std::string::npos) << e.Detail();
    }
    EXPECT_LT(port->Flooded(), c.mostTaken);
    // The bound is one of bytes: the flood leaves the clock where the protocol's own pauses
    // put it.
    EXPECT_LT(clock->Now() - start, 10.0);
  }
}

TEST_F(Flood, SwitchingMonitoringOffGivesUpQuietly) {
  port->Flood(kStreamLine);
  ConfigInternals::ForceMonitoringOff(*controller);  // nothing raised: the caller goes on
  EXPECT_LT(port->Flooded(), kMostTaken);
  EXPECT_EQ(port->Written(), "SM0\r");
}

TEST_F(Flood, TheBoundsLeaveRoomForTheLongestAnswers) {
  // A dump of 48 KiB still reads whole.
  std::string dump(48 * 1024, 'd');
  ExpectValue("DS", dump);
  EXPECT_EQ(controller->SendCommand("DS").size(), 2 + 1 + 1 + dump.size() + 2 + 1 + 2 + 1);
  // An echo of a long line before its ACK.
  const std::string longLine = "ZC0,\"" + std::string(2000, 'A') + "\"";
  ExpectPlain(longLine);
  EXPECT_NO_THROW(controller->SendCommand(longLine));
}

}  // namespace
}  // namespace brellix::testing
