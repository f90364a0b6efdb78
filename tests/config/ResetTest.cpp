// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <algorithm>

#include "ConfigFixture.h"
#include "brellix/ErrorNumbers.h"

namespace brellix::testing {
namespace {

// Exercises Controller::Reset against a scripted port and a scripted user interface, covering
// sound restarts, start-up output, corrupted memory, corrupt microcode and silent or garbled
// controllers. A test queues the answer to the reset character and to the commands expected after
// it, calls Reset, then checks the text or error it gives, the bytes written, the cached settings
// and the boxes shown. The script has to be queued before Reset runs, and a sound restart goes in
// a fixed order: banner, "ZC" for the start-up buffer, calibration information. Tables of cases
// call Fresh() at each turn where leftover state would spoil the next case.
std::string Banner(const std::string& version, bool loaded) {
  return CRLF + "Force/Torque Sensor Controller" + CRLF + "Version " + version + CRLF +
         (loaded ? "Loaded: 16-bit calibration matrix" + CRLF : "");
}

class ResetTest : public ConfigFixture {
 protected:
  // The calibration information read that ends every sound reset.
  CalInfoScript CalInfoFor(const std::string& version, bool loaded) {
    CalInfoScript s;
    // This compares text, not numbers: "5.20" sorts before "6", while "6.01" sorts after it
    // because it is longer with the same start. It holds as long as the major version is a single
    // digit, as in these tests.
    if (version < "6") {
      s.editor = true;
      s.record = SoundRecord(1000, 50, "FT0042", "N", "m");
    }
    // Needs both conditions: "6.01" with a loaded 16-bit matrix gives true, "6.01" without one
    // gives false, and "5.20" gives false whatever was loaded.
    s.unlockBeforeDs = version >= "6" && loaded;
    return s;
  }

  // A controller that restarts with the banner, prints `startup` after the prompt, holds
  // `buffer` as its start-up buffer, and answers the calibration information reads.
  void ExpectSoundReset(const std::string& version, bool loaded, const std::string& startup = "",
                        const std::string& buffer = "") {
    // `startup` belongs to the same answer as the banner, so Reset meets it directly behind the
    // first prompt and before any command of its own is sent.
    port->On(CTRL_W, Banner(version, loaded) + ">" + startup);
    // A buffer is answered with a closing semicolon, "QS" as "QS;", whereas an empty one is
    // answered with nothing at all, not with a lone semicolon.
    ExpectValue("ZC", buffer.empty() ? "" : buffer + ";");
    ExpectCalibrationInfoRead(CalInfoFor(version, loaded));
  }

  std::vector<ScriptedUserInterface::Event> Boxes() const { return ui->Boxes(); }
  // Copies the "open" events in the order they happened, leaving message boxes out, so a test can
  // count file dialogs apart from boxes.
  std::vector<ScriptedUserInterface::Event> Dialogs() const {
    std::vector<ScriptedUserInterface::Event> out;
    for (const auto& e : ui->Events()) {
      if (e.kind == "open") out.push_back(e);
    }
    return out;
  }
  std::size_t Count(const std::string& text, char c) const {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
  }
};

TEST_F(ResetTest, TheBannerGivesTheFirmwareAndTheGeneration) {
  struct Case {
    std::string version;
    bool loaded;
    double firmware;
    std::int32_t supports16, controllerVersion, base;
  };
  const Case cases[] = {
      {"5.20", false, 5.2, 0, 0, 56552},
      {"6.01", true, 6.01, 1, 1, 1234},  // the base address is left as it was
      {"6.01", false, 6.01, 1, 0, 1234},
  };
  for (const auto& c : cases) {
    Fresh();
    // An arbitrary marker: the 6.01 cases expect to find 1234 again, which shows that Reset did
    // not write the address, while 5.20 must replace it with 56552.
    ConfigInternals::SetCalInfoBaseAddress(*controller, 1234);
    // Seeds the opposite of the expected flag, 1 where 0 is expected and 0 where 1 is. A Reset
    // that left the flag alone would therefore fail in each case.
    ConfigInternals::SetControllerVersionFlag(*controller, 1 - c.controllerVersion);
    ExpectSoundReset(c.version, c.loaded);
    std::string text = controller->Reset();
    EXPECT_EQ(text, Banner(c.version, c.loaded) + ">") << c.version;
    EXPECT_EQ(port->PendingTriggers(), 0u) << c.version;
    EXPECT_EQ(controller->FirmwareVersion(), c.firmware);
    EXPECT_EQ(ConfigInternals::Supports16Bit(*controller), c.supports16) << c.version;
    EXPECT_EQ(ConfigInternals::ControllerVersionFlag(*controller), c.controllerVersion);
    EXPECT_EQ(ConfigInternals::CalInfoBaseAddress(*controller), c.base) << c.version;
    // The calibration information is known: no more traffic to answer it.
    std::size_t before = port->Written().size();
    // The serial tells which script answered: the 5.20 case gets "FT0042" from the record set in
    // CalInfoFor, the 6.01 cases get "FT1234". The size taken just before proves that it came from
    // the cache.
    EXPECT_EQ(controller->SerialNumber(), "FT" + std::string(c.version < "6" ? "0042" : "1234"));
    EXPECT_EQ(port->Written().size(), before);
    EXPECT_EQ(port->Written()[0], CTRL_W[0]) << "nothing before the reset character";
  }
}

TEST_F(ResetTest, TheStartupBufferSetsTheDataFormatCache) {
  struct Case {
    std::string buffer;
    std::int32_t dataMode;
    std::int16_t axes;
  };
  // The axis count equals the number of bits set in the hexadecimal value after "CV": 7 is 111,
  // three axes, and 3F is 111111, six. With an empty buffer the result must be mode 0 and six
  // axes, although mode 1 was set beforehand.
  const Case cases[] = {{"CDE;CV7", 0, 3}, {"CDB;CV3F", 1, 6}, {"", 0, 6}};
  for (const auto& c : cases) {
    Fresh();
    ConfigInternals::SetDataMode(*controller, 1);  // what the object believed before
    port->On(CTRL_W, Banner("6.01", false) + ">");
    ExpectValue("ZC", c.buffer.empty() ? "" : c.buffer + ";");
    CalInfoScript s;
    if (c.dataMode == 1) {
      // The explicit length of 18 is needed because the text begins with a zero byte; built from
      // the literal alone, the string would be empty.
      s.frameReply = std::string("\x00) BASE, SN FT1234", 18);  // the frame as a byte
      s.restoreMode = "CDB";
    }
    ExpectCalibrationInfoRead(s);
    controller->Reset();
    EXPECT_EQ(port->PendingTriggers(), 0u) << c.buffer;
    EXPECT_EQ(ConfigInternals::DataMode(*controller), c.dataMode) << c.buffer;
    EXPECT_EQ(ConfigInternals::EnabledAxisCount(*controller), c.axes) << c.buffer;
    EXPECT_EQ(controller->StartUpBuffer(), c.buffer) << c.buffer;
  }
}

TEST_F(ResetTest, FailuresBeforeTheStartupOutput) {
  struct Case {
    std::string name;
    std::string answer;  // to every restart
    std::uint32_t number;
    std::string description;
    // Serves twice: as the number of answers queued for the reset character and as the number of
    // reset characters that must have been written.
    int restarts;
  };
  const Case cases[] = {
      {"silent controller", "", errc::kNotResponding, "Controller is off or is not responding", 1},
      // A banner without its version is given a second restart before it counts.
      {"banner without a version", CRLF + "Controller" + CRLF + ">",
       automation::runtime::kSubscriptOutOfRange, "Subscript out of range", 2},
      {"version that is no number", Banner(".01", false) + ">",
       automation::runtime::kSubscriptOutOfRange, "Subscript out of range", 2},
      {"banner without its prompt", Banner("6.01", false), errc::kNotResponding,
       "Controller is off or is not responding", 1},
  };
  for (const auto& c : cases) {
    Fresh();
    for (int i = 0; i < c.restarts; ++i) port->On(CTRL_W, c.answer);
    auto e = ErrorOf([&] { controller->Reset(); });
    EXPECT_EQ(e.Number(), c.number) << c.name;
    EXPECT_EQ(e.Description(), c.description) << c.name;
    // Compares everything written, so it also proves that no "ZC" or other command follows a
    // failed restart. '\x17' is the reset character, Ctrl-W.
    EXPECT_EQ(port->Written(), std::string(static_cast<std::size_t>(c.restarts), '\x17')) << c.name;
  }
  controller->ClosePort();
  EXPECT_EQ(ErrorOf([&] { controller->Reset(); }).Number(), errc::kNoPortOpen);
}

TEST_F(ResetTest, AControllerThatTookTheRestartInAnotherModeIsRestartedOnceMore) {
  // A download left waiting for its acknowledgement ends with a report at the reset character,
  // and a banner garbled on the line has no version: the second restart finds the banner.
  for (const std::string& first :
       {NAK + "E106 Download aborted" + CRLF + ">", Banner(".01", false) + ">"}) {
    Fresh();
    port->On(CTRL_W, first);
    // Queues a second answer to the same reset character. The answers are used in the order they
    // were queued, so the unusable one has to be registered first.
    ExpectSoundReset("6.01", false);
    controller->Reset();
    EXPECT_EQ(port->PendingTriggers(), 0u);
    EXPECT_EQ(port->Written().substr(0, 2), CTRL_W + CTRL_W);
    EXPECT_DOUBLE_EQ(controller->FirmwareVersion(), 6.01);
  }
}

TEST_F(ResetTest, AnEchoedRestartIsADownloadLeftHalfwayWhenACarriageReturnEndsIt) {
  // A download takes the reset character as a byte of its matrix and echoes it, as a boot
  // loader does. Of the two carriage returns that follow, a download takes the first as a byte
  // (echoed) or as the wrong acknowledgement (refused), and refuses the second at the latest;
  // a boot loader answers each with a carriage return. Only the boot loader is repaired.
  const std::string aborted = NAK + "E106 Download aborted" + CRLF + ">";
  struct Case {
    std::string name;
    std::string toFirst, toSecond;  // the answers to the two carriage returns
    bool download;
  };
  const Case cases[] = {
      {"a download waiting for a byte of its matrix", CR, aborted, true},
      {"a download waiting for the acknowledgement of the echoed byte", aborted,
       CR + ACK + CRLF + ">", true},
      {"a boot loader", CR, CR, false},
      {"a boot loader that says nothing to a carriage return", "", "", false},
  };
  for (const auto& c : cases) {
    Fresh();
    // The reset character comes back as a bare echo with no banner, which is the same in all four
    // cases. What tells them apart is the answers to the two carriage returns queued next.
    port->On(CTRL_W, CTRL_W);
    port->On(CR, c.toFirst);
    port->On(CR, c.toSecond);
    // A report in either answer marks a download, so one more reset character follows and a full
    // sound reset is scripted for it. Without a report Reset stops after three bytes and raises
    // the microcode error, with the repair box as the first event.
    if (c.download) {
      ExpectSoundReset("6.01", false);
      controller->Reset();
      EXPECT_EQ(port->Written().substr(0, 4), CTRL_W + CR + CR + CTRL_W) << c.name;
      EXPECT_EQ(port->PendingTriggers(), 0u) << c.name;
      EXPECT_DOUBLE_EQ(controller->FirmwareVersion(), 6.01) << c.name;
      EXPECT_FALSE(ConfigInternals::MicrocodeCorrupt(*controller)) << c.name;
      EXPECT_TRUE(ui->Events().empty()) << c.name << ": no repair is offered";
    } else {
      auto e = ErrorOf([&] { controller->Reset(); });
      EXPECT_EQ(port->Written(), CTRL_W + CR + CR) << c.name;
      EXPECT_EQ(e.Number(), errc::kMicrocodeCorrupt) << c.name;
      ASSERT_FALSE(ui->Events().empty()) << c.name;
      EXPECT_EQ(ui->Events()[0].title, "Microcode Corrupt!") << c.name;
    }
  }
}

TEST_F(ResetTest, PendingOutputIsSilencedBeforeTheRestart) {
  // This report is already waiting unread when Reset starts. "SM0" must go out ahead of the reset
  // character, so that monitoring is off before the restart.
  port->Reply(NAK + "E101 Monitor condition 0" + CRLF + ">");
  ExpectPlain("SM0");
  ExpectSoundReset("6.01", false);
  controller->Reset();
  EXPECT_EQ(port->Written().substr(0, 5), "SM0" + CR + CTRL_W);
  // The last call on the port must be a purge, so that no leftover input reaches the next command.
  // Comparing the first 12 characters, the length of the name, ignores whatever the record holds
  // after it.
  EXPECT_EQ(port->Calls()[port->Calls().size() - 1].substr(0, 12), "PurgeBuffers");
}

TEST_F(ResetTest, AStreamStartedByTheStartupBufferIsStopped) {
  const std::string startup = "QS" + CR + ACK + CRLF;
  // The start-up output adds a second prompt after the banner's own. Reset has to return both, and
  // must send Ctrl-T exactly once to end the stream.
  ExpectSoundReset("6.01", false, startup + ">", "QS");
  std::string text = controller->Reset();
  EXPECT_EQ(text, Banner("6.01", false) + ">" + startup + ">");
  EXPECT_EQ(Count(port->Written(), CTRL_T[0]), 1u);
}

TEST_F(ResetTest, AStartupErrorReportTurnsMonitoringBackOnUnlessTheBufferTurnedItOff) {
  struct Case {
    std::string buffer;
    bool turnedOn;
  };
  const Case cases[] = {{"SB", true}, {"SM0;SB", false}};
  for (const auto& c : cases) {
    Fresh();
    const std::string report = NAK + "E123 Monitor condition 0: fz>400" + CRLF;
    // The report ends the answer without a prompt behind it, as "SB" had its acknowledgement but
    // the output was then cut into by the report.
    port->On(CTRL_W, Banner("6.01", false) + ">" + "SB" + CR + ACK + CRLF + report);
    ExpectPlain("SM0");  // forced off where the report stood
    ExpectValue("ZC", c.buffer + ";");
    ExpectCalibrationInfoRead(CalInfoFor("6.01", false));
    controller->Reset();
    EXPECT_EQ(port->PendingTriggers(), 0u) << c.buffer;
    const std::string written = port->Written();
    // Checks both directions with one comparison: "SM1" must appear for the buffer "SB", and must
    // be absent for "SM0;SB", whose own "SM0" is a setting to respect.
    EXPECT_EQ(written.find("SM1" + CR) != std::string::npos, c.turnedOn) << c.buffer;
    EXPECT_EQ(ConfigInternals::SensorMonitoringCache(*controller).value, false)
        << "the calibration information read leaves monitoring as the controller reports it";
  }
}

TEST_F(ResetTest, ScanStartupErrorReadsBothReportForms) {
  struct Case {
    std::string name;
    std::string line;
    std::string fromPort;
    std::uint32_t expected;
  };
  // A report is NAK followed by "E"; without the NAK, "E123" counts as plain text and gives 0. The
  // code is either digits in the line, "123", or one byte still to be read from the port: \x69 is
  // 105 and \x65 is 101.
  const Case cases[] = {
      {"no report", "SB" + CR, "", 0},
      {"ascii form", "x" + NAK + "E123 text" + CR, "", errc::FromController(123)},
      {"binary form: the code follows", NAK + "E" + std::string(1, '\0'), "\x69",
       errc::FromController(105)},
      {"marker ends the line", NAK + "E", "\x65", errc::FromController(101)},
      {"ascii marker without its letter", "E123" + CR, "", 0},
  };
  for (const auto& c : cases) {
    if (!c.fromPort.empty()) port->Reply(c.fromPort);
    EXPECT_EQ(ConfigInternals::ScanStartupError(*controller, c.line), c.expected) << c.name;
    // Nothing may stay unread: in the binary forms the code byte must be taken from the port, or
    // it would be mistaken for the start of the next reply.
    EXPECT_EQ(port->Unread(), "") << c.name;
  }
}

TEST_F(ResetTest, CorruptedMemoryWithoutRestoreIsAnError) {
  controller->RestoreMemory(false);
  // The answer stops at the question and has no prompt, so Reset must recognise the corruption
  // report itself instead of waiting for ">".
  port->On(CTRL_W, Banner("6.01", false) + "!! NVRAM corrupted !!" + CRLF + "Reinitialize (Y)? ");
  auto e = ErrorOf([&] { controller->Reset(); });
  EXPECT_EQ(e.Number(), errc::kNvramCorrupted);
  EXPECT_EQ(e.Description(), "Controller's nonvolatile memory was corrupted");
  EXPECT_EQ(port->Written(), CTRL_W) << "the controller is left waiting for its answer";
  EXPECT_TRUE(ui->Events().empty());
}

class NvramRepair : public ResetTest {
 protected:
  // The corruption report, the controller waiting for "Y", then the rest of its start.
  void ExpectCorruptedRestart(const std::string& version) {
    port->On(CTRL_W,
             Banner(version, false) + "!! NVRAM corrupted !!" + CRLF + "Reinitialize memory (Y)? ");
    // The trigger is a bare "Y" without a carriage return. The prompt arrives only after it, and
    // from there the reset goes on to "ZC" as usual.
    port->On("Y", "Y" + CRLF + "Memory reinitialized" + CRLF + ">");
  }
};

TEST_F(NvramRepair, OneBoxTheAnswerAndTheDownloadDialog) {
  ExpectCorruptedRestart("5.20");
  ExpectValue("ZC", "");
  ExpectCalibrationInfoRead(CalInfoFor("5.20", false));
  controller->Reset();
  EXPECT_EQ(port->PendingTriggers(), 0u);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u) << "no 16-bit question on the older generation";
  EXPECT_EQ(boxes[0].title, "NVRAM Corrupted");
  EXPECT_EQ(boxes[0].icon, MessageIcon::Exclamation);
  EXPECT_EQ(boxes[0].text,
            "The controller's memory was corrupted.  You will have to restore your calibration "
            "matrix and recreate any firmware settings (zip macro, etc.) that you had.");
  EXPECT_EQ(port->Written().substr(0, 2), CTRL_W + "Y");
  auto dialogs = Dialogs();
  // No file was queued for the dialog, so it ends without a choice; Reset then returns normally
  // and no download is sent.
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "Dat Files (*.dat) | *.dat");
  EXPECT_EQ(dialogs[0].title, "Download Calibration");
  EXPECT_EQ(dialogs[0].flags, 4096);
}

TEST_F(NvramRepair, TheNewerGenerationIsAskedForTheMatrixKindFirst) {
  struct Case {
    MessageAnswer answer;
    std::string member;
  };
  const Case cases[] = {{MessageAnswer::Yes, "Download16BitMatrix"},
                        {MessageAnswer::No, "DownloadMatrix"}};
  for (const auto& c : cases) {
    Fresh();
    ui = std::make_shared<ScriptedUserInterface>();
    auto owned = std::make_unique<ScriptedPort>(clock);
    // The controller takes ownership of the port in the next statement, so the raw pointer has to
    // be fetched before the move. It stays valid only as long as this controller lives.
    port = owned.get();
    controller = std::make_unique<Controller>(std::move(owned), clock, ui);
    // Must come before Open(), which would otherwise run a reset of its own before the corrupted
    // restart has been scripted.
    controller->ResetOnOpen(false);
    Open();
    ExpectCorruptedRestart("6.01");
    ExpectValue("ZC", "");
    ui->AnswerNext(c.answer);
    ui->ChooseNext(::testing::TempDir() + "no-such-calibration.dat");
    // Either download reads the chosen file before it sends anything: a missing one fails there,
    // after the restart, its answer and the start-up buffer.
    auto e = ErrorOf([&] { controller->Reset(); });
    EXPECT_EQ(e.Number(), automation::runtime::kFileNotFound) << c.member;
    // The whole traffic ends with "ZC": the missing file stops Reset before the calibration
    // information is read, which is why no such read is scripted here.
    EXPECT_EQ(port->Written(), CTRL_W + "Y" + "ZC" + CR) << c.member;
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, "Choose Download Method");
    EXPECT_EQ(boxes[1].buttons, MessageButtons::YesNo);
    EXPECT_EQ(boxes[1].text,
              "This controller supports a 16-bit matrix.  Would you like to download in 16-bit "
              "mode?");
  }
}

TEST_F(ResetTest, CorruptMicrocodeAsksForAFileAndQuitsWithoutOne) {
  port->On(CTRL_W, CTRL_W);  // only the boot loader answers
  auto e = ErrorOf([&] { controller->Reset(); });
  EXPECT_EQ(e.Number(), errc::kMicrocodeCorrupt);
  EXPECT_EQ(e.Description(), "Microcode is corrupt");
  EXPECT_TRUE(ConfigInternals::MicrocodeCorrupt(*controller));
  const auto& events = ui->Events();
  // Exactly three events in this order: the warning, the file dialog, and the notice shown because
  // no file was chosen. Reset still ends in the error, and the corrupt flag stays set.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, "box");
  EXPECT_EQ(events[0].title, "Microcode Corrupt!");
  EXPECT_EQ(events[0].icon, MessageIcon::Critical);
  EXPECT_EQ(events[0].text,
            "The microcode is corrupted.  You will have to download the microcode again.");
  EXPECT_EQ(events[1].kind, "open");
  EXPECT_EQ(events[1].title, "Choose Microcode File");
  EXPECT_EQ(events[1].text, "Motorola S-Records (*.mot)|*.mot");
  EXPECT_EQ(events[1].flags, 4096);
  EXPECT_EQ(events[2].kind, "box");
  EXPECT_EQ(events[2].title, "Quitting");
  EXPECT_EQ(events[2].text, "You must download microcode");
  EXPECT_EQ(events[2].icon, MessageIcon::Information);
  // Two carriage returns, which a download left halfway would have answered with a report.
  EXPECT_EQ(port->Written(), CTRL_W + CR + CR);
}

TEST_F(ResetTest, ChosenMicrocodeGoesToTheUpdateAndTheResetRunsAgain) {
  port->On(CTRL_W, CTRL_W);
  port->On(CTRL_W, CTRL_W);  // still only the boot loader: the update was declined
  ui->ChooseNext("/data/new.mot");
  auto e = ErrorOf([&] { controller->Reset(); });
  EXPECT_EQ(e.Number(), errc::kMicrocodeCorrupt);
  // The second reset sends its reset character alone, without the two carriage returns: the probe
  // for a download left halfway is not repeated.
  EXPECT_EQ(port->Written(), CTRL_W + CR + CR + CTRL_W)
      << "nothing of an update without the user's Yes";
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].title, "Microcode Update");
  EXPECT_EQ(boxes[1].buttons, MessageButtons::YesNo);
  EXPECT_EQ(Dialogs().size(), 1u) << "the second reset does not ask for a file again";
  const auto& writes = port->Writes();
  ASSERT_EQ(writes.size(), 4u);
  // Measures from the second carriage return, writes[2], to the second reset character, writes[3]:
  // at least 1.3 s on the test clock. The 1e-9 allows for rounding in the floating-point sum.
  EXPECT_GE(writes[3].time - writes[2].time, 0.3 + 0.6 + 0.2 + 0.2 - 1e-9)
      << "the probe's wait, 0.6 s, then a whole reset";
}

TEST_F(ResetTest, MicrocodeStillCorruptAfterAnUpdateIsNotAskedForAgain) {
  port->On(CTRL_W, CTRL_W);
  // This entry runs the reset with the repair turned off. If it offered the repair again, a
  // controller that stays corrupt would lead from update to reset to update without end; here it
  // ends in the error, with no box or dialog.
  auto e = ErrorOf([&] { ConfigInternals::ResetAfterMicrocodeUpdate(*controller); });
  EXPECT_EQ(e.Number(), errc::kMicrocodeCorrupt);
  EXPECT_TRUE(ui->Events().empty());
  EXPECT_TRUE(ConfigInternals::MicrocodeCorrupt(*controller));
}

}  // namespace
}  // namespace brellix::testing
