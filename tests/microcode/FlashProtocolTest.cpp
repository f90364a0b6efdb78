// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The microcode update on exact bytes and the virtual clock: a scripted controller that echoes
// every character it is sent and answers the update's lines.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

#include "ControllerFixture.h"
#ifndef _WIN32
#include "MountSandbox.h"
#endif
#include "SRecordText.h"
#include "TempFolder.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/UploadLogFolder.h"
#include "microcode/MicrocodeTransfer.h"

namespace brellix::testing {
namespace {

using calvex::testing::ReadText;
using calvex::testing::TempFolder;
using calvex::testing::WriteText;

const std::string CR = "\r";
const std::string ACK(1, '\x06');
const std::string kQuestion = "Erase the microcode and start the update (Y/N)?";
const std::string kWarning =
    "Warning: Microcode downloading is a sensitive process. Please make sure your computer is "
    "connected to a UPS and shut down other programs that may be running before updating the "
    "microcode.  Are you sure you want to continue?";

// A scripted port whose controller echoes every byte at once; the n-th byte written (from 1)
// comes back as `wrongEchoes[n]` instead (empty: nothing comes back).
class EchoPort : public ScriptedPort {
 public:
  using ScriptedPort::ScriptedPort;
  std::map<std::size_t, std::string> wrongEchoes;

  void WriteString(const std::string& text) override {
    for (char c : text) {
      auto wrong = wrongEchoes.find(++written_);
      Reply(wrong == wrongEchoes.end() ? std::string(1, c) : wrong->second);
    }
    ScriptedPort::WriteString(text);  // the answers to whole lines follow their echo
  }

 private:
  std::size_t written_ = 0;
};

// Keeps every value the bar is given and the steps the label shows.
class RecordingView : public ProgressView {
 public:
  void SetCaption(const std::string&) override {}
  void SetLabel(const std::string& text) override { labels.push_back(text); }
  void SetMinimum(float v) override { minimum = v; }
  void SetMaximum(float v) override { maximum = v; }
  void SetValue(float v) override {
    value = v;
    values.push_back(v);
  }
  float Value() const override { return value; }
  void Close() override {}

  std::vector<std::string> labels;
  std::vector<float> values;
  float minimum = -1, maximum = -1, value = 0;
};

// The "FW" line of a block, worked out here from its bytes.
std::string FwLine(const std::string& code, const std::vector<std::uint8_t>& head) {
  std::vector<std::uint8_t> image(head);
  image.resize(4096, 0xFF);
  unsigned sum = 0;
  std::string data;
  char pair[3];
  for (auto b : image) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    data += pair;
    sum += b;
  }
  for (std::size_t i = 0; i < 4; i += 2) sum += std::stoul(code.substr(i, 2), nullptr, 16);
  sum += 0x20;
  std::snprintf(pair, sizeof pair, "%02X", sum & 0xFF);
  return "FW" + code + "2000" + data + pair;
}

std::string Data(const std::string& fwLine) {
  return fwLine.substr(10, 8192);
}

class FlashProtocol : public ::testing::Test {
 protected:
  FlashProtocol() {
    Fresh();
    SetUploadLogFolder(folder.path.string());
    WriteText(folder.File("code.mot"), RecordLine(0, 0, {'h'}) + "\r\n" +
                                           RecordLine(1, 0x4000, {1, 2, 3, 4}) + "\r\n" +
                                           RecordLine(9, 0, {}) + "\r\n");
  }
  ~FlashProtocol() override { SetUploadLogFolder(""); }

  // A new controller, clock and user interface for one case of a table.
  void Fresh() {
    clock = std::make_shared<VirtualClock>(100.0);
    port = std::make_unique<EchoPort>(clock);
    ui = ScriptedUserInterface();
    view = RecordingView();
    result = FlashResult();
  }

  std::string LogFile() const { return folder.File("uploadLog.txt"); }

  // The controller's answers to a whole update of code.mot, the blocks 0500 and 0400.
  void ScriptUpdate(bool corrupt, const std::string& readBack0500 = "") {
    if (!corrupt) port->On("KVM3158926\r", "\n" + ACK + "\r\n>");
    port->On("FU\r", "\n" + kQuestion, 0.001);
    port->On("Y\r", "\nMicrocode erased\r\n>", 0.2);
    port->On(fw0500 + CR, "\n" + ACK + "\r\n>", 1.0);
    port->On("FR05,00,1000\r",
             "\n" + (readBack0500.empty() ? Data(fw0500) : readBack0500) + "\r\n>", 0.01);
    port->On(fw0400 + CR, "\n" + ACK + "\r\n>", 1.0);
    port->On("KVM3158926\r", "\n" + ACK + "\r\n>");
    port->On("FR04,00,1000\r", "\n" + Data(fw0400) + "\r\n>", 0.01);
  }

  bool Update(bool corrupt = false, bool yes = true) {
    if (yes) ui.AnswerNext(MessageAnswer::Yes);
    microcode::MicrocodeTransfer context(*port, ui, *clock, corrupt, result);
    context.microcodeBar = &view;
    context.microcodeLabel = &view;
    return microcode::UpdateMicrocode(context, folder.File("code.mot"));
  }

  // The time a write that begins with `text` went out, from the first write on.
  double WriteTime(const std::string& text, std::size_t nth = 0) const {
    for (const auto& w : port->Writes()) {
      if (w.bytes.starts_with(text) && nth-- == 0) return w.time - port->Writes().front().time;
    }
    ADD_FAILURE() << "never written: " << text.substr(0, 20);
    return -1;
  }

  TempFolder folder;
  std::shared_ptr<VirtualClock> clock;
  std::unique_ptr<EchoPort> port;
  ScriptedUserInterface ui;
  RecordingView view;
  FlashResult result;
  const std::string fw0500 = FwLine("0500", {});
  const std::string fw0400 = FwLine("0400", {1, 2, 3, 4});
};

TEST_F(FlashProtocol, ATwoBlockUpdateOnTheWire) {
  ScriptUpdate(false);
  EXPECT_TRUE(Update());
  EXPECT_EQ(port->PendingTriggers(), 0u);
  EXPECT_EQ(fw0500.substr(fw0500.size() - 2), "25");
  EXPECT_EQ(port->Written(), "KVM3158926\rFU\rY\r" + fw0500 + CR + "FR05,00,1000\r" + fw0400 + CR +
                                 "KVM3158926\rFR04,00,1000\r");
  // Every character of a "FW" line goes alone, its carriage return after the echo check.
  EXPECT_EQ(port->Writes().size(), 3 + 8204 + 1 + 1 + 8204 + 1 + 1 + 1);

  // The pauses: 0.6 s after "Y"; 3 s after each "FW" line and 0.5 s of quiet; the read-back
  // ends when a read brings nothing within the time-out (0.35 s).
  EXPECT_NEAR(WriteTime("FU"), 0.0, 1e-9);
  EXPECT_NEAR(WriteTime("Y"), 0.001, 1e-9);  // the question came 1 ms after "FU"
  const double firstFw = WriteTime("F", 1);
  EXPECT_NEAR(firstFw - WriteTime("Y"), 0.6, 1e-9);
  EXPECT_NEAR(WriteTime("FR05") - firstFw, 3.5, 1e-9);
  EXPECT_NEAR(WriteTime("FR04") - WriteTime("FR05"), 0.01 + 0.35 + 3.5, 1e-9);
  EXPECT_NEAR(WriteTime("KVM3158926", 1), WriteTime("FR04"), 1e-9);

  EXPECT_EQ(result.blocksWritten, (std::vector<std::string>{"0500", "0400"}));
  EXPECT_TRUE(result.readBackDiffered.empty());
  EXPECT_TRUE(result.completed);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(result.uploadLog, LogFile());
  EXPECT_TRUE(ui.Boxes().size() == 1 && ui.Boxes()[0].text == kWarning);
  EXPECT_EQ(ui.Boxes()[0].title, "Microcode Update");
  EXPECT_EQ(ui.Boxes()[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(ui.Boxes()[0].icon, MessageIcon::Exclamation);

  // The progress: its steps, the bar's range, and 4096 per block moved character by character.
  EXPECT_EQ(view.labels, (std::vector<std::string>{"Reading Code", "Sorting Code",
                                                   "Downloading data to address 0x5000",
                                                   "Downloading data to address 0x4000"}));
  EXPECT_EQ(view.minimum, 0.0f);
  EXPECT_EQ(view.maximum, 4096.0f);  // the last record's address + 1000 hex - 4000 hex
  EXPECT_EQ(view.value, 8192.0f);
  ASSERT_GT(view.values.size(), 3u);
  EXPECT_EQ(view.values[0], 0.0f);
  EXPECT_NE(std::find(view.values.begin(), view.values.end(), 4096.0f), view.values.end());
  EXPECT_TRUE(std::is_sorted(view.values.begin(), view.values.end()));
  EXPECT_GE(ui.Yields(), 4u);
}

TEST_F(FlashProtocol, TheUploadLogByteForByte) {
  // An older log is replaced.
  WriteText(LogFile(), "the log of the update before");
  ScriptUpdate(false);
  ASSERT_TRUE(Update());
  const std::string mask = "**********";
  auto wrote = [](const std::string& line) { return "\rWrote:\r\n" + line + "\r\r\n"; };
  auto read = [](const std::string& text) { return "\rRead:\r\n" + text + "\r\n"; };
  const std::string expected =
      wrote(mask) + read(mask + "\r\n" + ACK + "\r\n>") + wrote("FU") + read("FU\r\n" + kQuestion) +
      wrote("Y") + read("Y\r\nMicrocode erased\r\n>") + wrote(fw0500) +
      read(fw0500 + "\r\n" + ACK + "\r\n>") + "\rWrote: \r\nFR05,00,1000\r\r\n" +
      read("FR05,00,1000\r\n" + Data(fw0500) + "\r\n>") + wrote(fw0400) +
      read(fw0400 + "\r\n" + ACK + "\r\n>") + wrote(mask) + "\rWrote: \r\nFR04,00,1000\r\r\n" +
      read(mask + "\r\n" + ACK + "\r\n>FR04,00,1000\r\n" + Data(fw0400) + "\r\n>");
  const std::string log = ReadText(LogFile());
  EXPECT_EQ(log.size(), expected.size());
  EXPECT_TRUE(log == expected) << log.substr(0, 200);
  EXPECT_EQ(log.find("KVM3158926"), std::string::npos);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"code.mot", "uploadLog.txt"}));
}

TEST_F(FlashProtocol, AnUpdateRemovesTheHiddenLogsThatKilledUpdatesLeft) {
  // A killed update leaves its hidden log beside the log it would have replaced; the next one
  // removes those from an hour ago, and keeps what is no such log or was just made.
  const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  WriteText(folder.File(".uploadLog.txt.a1B2c3"), "Wrote: FW0500...");
  std::filesystem::last_write_time(folder.File(".uploadLog.txt.a1B2c3"), anHourAgo);
  WriteText(folder.File(".uploadLog.txt.fresh"), "");
  WriteText(folder.File("uploadLog.txt.notes"), "");
  std::filesystem::last_write_time(folder.File("uploadLog.txt.notes"), anHourAgo);
  ScriptUpdate(false);
  ASSERT_TRUE(Update());
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{".uploadLog.txt.fresh", "code.mot",
                                                      "uploadLog.txt", "uploadLog.txt.notes"}));
}

TEST_F(FlashProtocol, ACorruptControllerIsWokenWithACarriageReturnAndNoCode) {
  ScriptUpdate(true);
  EXPECT_TRUE(Update(true));
  EXPECT_EQ(port->PendingTriggers(), 0u);
  EXPECT_EQ(port->Written().substr(0, 4), "\rFU\r");
  EXPECT_NEAR(WriteTime("FU"), 0.6, 1e-9) << "0.6 s after the boot loader's carriage return";
  // The start block still needs the code before its read-back.
  EXPECT_NE(port->Written().find(fw0400 + CR + "KVM3158926\rFR04,00,1000\r"), std::string::npos);
  EXPECT_EQ(ReadText(LogFile()).substr(0, 19), "\rWrote:\r\n\r\r\n\rRead:\r");
}

TEST_F(FlashProtocol, EchoMismatches) {
  const std::size_t fw0500Start = 11 + 3 + 2;  // after the code, "FU" and "Y" with their CRs
  const std::size_t fw0400Start = fw0500Start + 8204 + 1 + 13;
  struct Case {
    std::string name;
    std::map<std::size_t, std::string> wrong;
    bool completes;
    std::vector<std::string> tolerated;
    std::string detail = {};  // of the failure, when it fails
  };
  const Case cases[] = {
      {"one wrong echo is tolerated", {{fw0500Start + 100, "x"}}, true, {"0500"}},
      {"a missing echo counts as wrong", {{fw0500Start + 100, ""}}, true, {"0500"}},
      {"one in each block: the count starts again",
       {{fw0500Start + 100, "x"}, {fw0400Start + 8000, "x"}},
       true,
       {"0500", "0400"}},
      {"a second one in one block ends the update",
       {{fw0400Start + 5, "x"}, {fw0400Start + 9, "y"}},
       false,
       {"0400"},
       "character 9 of the line came back as another"},
      {"a second one that is missing says the controller fell silent",
       {{fw0400Start + 5, "x"}, {fw0400Start + 9, ""}},
       false,
       {"0400"},
       "no echo came within the port's time-out"},
  };
  for (const auto& c : cases) {
    Fresh();
    port->wrongEchoes = c.wrong;
    ScriptUpdate(false);
    if (c.completes) {
      EXPECT_TRUE(Update()) << c.name;
      EXPECT_EQ(port->Written(), "KVM3158926\rFU\rY\r" + fw0500 + CR + "FR05,00,1000\r" + fw0400 +
                                     CR + "KVM3158926\rFR04,00,1000\r")
          << c.name << ": nothing is sent again";
      // 0.5 s after the wrong echo (and the time-out of a missing one), the next character.
      // The first three writes are whole lines of 16 bytes; then each write is one byte.
      const auto& writes = port->Writes();
      const auto& [at, echo] = *c.wrong.begin();
      EXPECT_NEAR(writes[at - 13].time - writes[at - 14].time, echo.empty() ? 0.85 : 0.5, 1e-9)
          << c.name;
    } else {
      auto e = ErrorOf([&] { Update(); });
      EXPECT_EQ(e.Number(), errc::kFwCommandFailed) << c.name;
      EXPECT_EQ(e.Description(), "There was a problem writing the fw command for block 0400");
      EXPECT_EQ(e.Detail(), c.detail) << c.name;
      // Nothing after the character of the second mismatch; the first block is not repeated.
      EXPECT_EQ(port->Written(),
                "KVM3158926\rFU\rY\r" + fw0500 + CR + "FR05,00,1000\r" + fw0400.substr(0, 9))
          << c.name;
      EXPECT_FALSE(result.completed);
      EXPECT_EQ(result.blocksWritten, std::vector<std::string>{"0500"});
      // The log is closed and holds what happened up to there.
      EXPECT_NE(ReadText(LogFile()).find("FR05,00,1000"), std::string::npos);
    }
    EXPECT_EQ(result.echoMismatches, c.tolerated) << c.name;
  }
}

TEST_F(FlashProtocol, AReadBackThatDiffersIsShownAndTheUpdateGoesOn) {
  std::string changed = Data(fw0500);
  changed[100] = 'E';
  ScriptUpdate(false, changed);
  EXPECT_TRUE(Update());
  auto boxes = ui.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Error Uploading");
  EXPECT_EQ(boxes[1].buttons, MessageButtons::Ok);
  EXPECT_EQ(result.readBackDiffered, std::vector<std::string>{"0500"});
  EXPECT_EQ(result.blocksWritten, (std::vector<std::string>{"0500", "0400"}));
  EXPECT_TRUE(result.completed);
  EXPECT_FALSE(result.Succeeded());
}

TEST_F(FlashProtocol, NothingIsSentWhenTheUserDeclinesOrTheFileOrLogFails) {
  ui.AnswerNext(MessageAnswer::No);
  EXPECT_FALSE(Update(false, false));
  EXPECT_FALSE(result.confirmed);
  EXPECT_TRUE(view.labels.empty()) << "the file is not even read";

  struct Case {
    std::string name;
    std::string file;  // empty: code.mot
    std::string logFolder;
    std::uint32_t number;
  };
  WriteText(folder.File("bad.mot"), RecordLine(1, 0x4000, Bytes(4)) + "\nS1060000010203F4\n");
  WriteText(folder.File("empty.mot"), RecordLine(0, 0, Bytes(4)) + "\n");
  WriteText(folder.File("nothex.mot"), RecordLine(1, 0x4000, Bytes(4)) + "\nS1060000010G03F3\n");
  WriteText(folder.File("short.mot"), RecordLine(1, 0x4000, Bytes(4)) + "\nS10300\n");
  WriteText(folder.File("high.mot"), RecordLine(2, 0x40000, Bytes(4)) + "\n");
  const Case cases[] = {
      {"a checksum that fails", "bad.mot", "", 1},
      {"a pair that is not hexadecimal", "nothex.mot", "", 1},
      {"a line too short for its type", "short.mot", "", 1},
      {"data outside the controller's memory", "high.mot", "", errc::kFwCommandFailed},
      {"no data records", "empty.mot", "", automation::runtime::kSubscriptOutOfRange},
      {"no file", "none.mot", "", automation::runtime::kFileNotFound},
      {"a log folder that does not exist", "", folder.File("gone"), errc::kUploadLogFailed},
  };
  for (const auto& c : cases) {
    if (!c.logFolder.empty()) SetUploadLogFolder(c.logFolder);
    ui.AnswerNext(MessageAnswer::Yes);
    microcode::MicrocodeTransfer context(*port, ui, *clock, false, result);
    auto e = ErrorOf([&] {
      microcode::UpdateMicrocode(context, folder.File(c.file.empty() ? "code.mot" : c.file));
    });
    EXPECT_EQ(e.Number(), c.number) << c.name << ": " << e.Description();
    EXPECT_EQ(port->Written(), "") << c.name;
    SetUploadLogFolder(folder.path.string());
  }
  auto e = ErrorOf([&] {
    SetUploadLogFolder(folder.File("gone"));
    Update();
  });
  const std::string log = (std::filesystem::path(folder.File("gone")) / "uploadLog.txt").string();
  EXPECT_EQ(e.Description(), "The upload log " + log +
                                 " could not be created: No such file or directory; nothing was "
                                 "sent");
}

#ifndef _WIN32
// A full disk, a rename that fails and a read-only folder are staged with POSIX mounts.
TEST_F(FlashProtocol, ALogThatCannotBeWrittenWholeLeavesTheOldOneInItsPlace) {
  const std::string older = "the log of the update before";
  // Each stage runs inside a mount namespace of its own, given the log folder and a spare file.
  using Stage = std::function<bool(const std::string&, const std::string&)>;
  const struct {
    std::string name;
    Stage stage;
    std::string why;      // after "The upload log ... "
    std::string written;  // what went to the controller
  } cases[] = {
      // The log of a block is some 8 KB: the disk fills while the update goes on to its end.
      {"a disk that fills",
       [&](const std::string& folder, const std::string&) {
         if (!MountSmallDisk(folder, 12 * 1024)) return false;
         WriteText(folder + "/code.mot",
                   RecordLine(0, 0, {'h'}) + "\r\n" + RecordLine(1, 0x4000, {1, 2, 3, 4}) + "\r\n");
         WriteText(folder + "/uploadLog.txt", older);
         return true;
       },
       "could not be written: No space left on device; the update itself went on to its end, "
       "and the log of the update before stays as it was",
       "KVM3158926\rFU\rY\r" + fw0500 + CR + "FR05,00,1000\r" + fw0400 + CR +
           "KVM3158926\rFR04,00,1000\r"},
      // A file mounted in the log's place cannot be renamed over.
      {"a rename that fails",
       [&](const std::string& folder, const std::string& spare) {
         WriteText(spare, older);
         return BindOver(spare, folder + "/uploadLog.txt");
       },
       "could not be put in place: Device or resource busy; the update itself went on to its "
       "end, and the log of the update before stays as it was",
       "KVM3158926\rFU\rY\r" + fw0500 + CR + "FR05,00,1000\r" + fw0400 + CR +
           "KVM3158926\rFR04,00,1000\r"},
      // Root may write any folder whose mode says it may not; a read-only mount holds for root.
      {"a read-only folder",
       [&](const std::string& folder, const std::string&) { return BindReadOnly(folder); },
       "could not be created: Read-only file system; nothing was sent", ""},
  };
  TempFolder spare;
  for (const auto& c : cases) {
    Fresh();
    WriteText(LogFile(), older);
    ScriptUpdate(false);
    auto outcome = InMountNamespace([&]() -> std::string {
      if (!c.stage(folder.path.string(), spare.File("spare.txt"))) return "could not stage it";
      std::string wrong;
      try {
        Update();
        wrong += "no error; ";
      } catch (const automation::Error& e) {
        const std::string expected = "The upload log " + LogFile() + " " + c.why;
        if (e.Description() != expected) wrong += "\"" + e.Description() + "\"; ";
      }
      if (port->Written() != c.written) wrong += "other bytes were sent; ";
      if (ReadText(LogFile()) != older) wrong += "the old log changed; ";
      for (const auto& name : folder.Names()) {
        if (name != "code.mot" && name != "uploadLog.txt" && name != "filler") {
          wrong += name + " was left; ";
        }
      }
      return wrong;
    });
    if (!outcome) GTEST_SKIP() << "this machine gives no mount namespace to stage " << c.name;
    EXPECT_EQ(*outcome, "") << c.name;
  }
}
#endif

TEST_F(FlashProtocol, ASilentControllerStopsTheUpdateAndSaysWhere) {
  struct Case {
    std::string name;
    bool corrupt;
    bool answersUnlock;
    std::string description;
    std::string written;
    bool logInPlace;
  };
  const Case cases[] = {
      {"no prompt after the code", false, false,
       "The microcode update stopped: the controller sent nothing more before the prompt that "
       "answers the unlock code; nothing else was sent",
       "KVM3158926\r", false},
      {"no carriage return from the boot loader", true, false,
       "The microcode update stopped: the controller sent nothing more after the carriage return "
       "that wakes its boot loader; nothing else was sent",
       "\r", false},
      {"no question after FU", false, true,
       "The microcode update stopped: the controller sent nothing more before the question that "
       "answers \"FU\"; no block was written",
       "KVM3158926\rFU\r", true},
  };
  for (const auto& c : cases) {
    Fresh();
    WriteText(LogFile(), "older");
    if (c.corrupt) port->wrongEchoes[1] = "";  // the boot loader keeps quiet
    if (c.answersUnlock) port->On("KVM3158926\r", "\n" + ACK + "\r\n>");
    auto e = ErrorOf([&] { Update(c.corrupt); });
    EXPECT_EQ(e.Number(), errc::kMicrocodeSilent) << c.name;
    EXPECT_EQ(e.Description(), c.description) << c.name;
    EXPECT_EQ(port->Written(), c.written) << c.name;
    EXPECT_EQ(ReadText(LogFile()) != "older", c.logInPlace) << c.name;
    EXPECT_EQ(folder.Names().size(), 2u) << c.name << ": no hidden log is left behind";
  }
}

TEST_F(FlashProtocol, TheFlashMemberShowsTheProgressAndClosesItOnEveryWayOut) {
  auto scripted = std::make_unique<EchoPort>(clock);
  EchoPort& wire = *scripted;
  auto scriptedUi = std::make_shared<ScriptedUserInterface>();
  Controller controller(std::move(scripted), clock, scriptedUi);
  controller.ResetOnOpen(false);
  EXPECT_EQ(ErrorOf([&] { controller.FlashMicrocode(folder.File("code.mot")); }).Number(),
            errc::kNoPortOpen);
  EXPECT_TRUE(scriptedUi->Events().empty()) << "no question before the port is known to work";
  controller.OpenPort("test", "");

  // Declined: true, nothing sent, the view closed.
  EXPECT_TRUE(controller.FlashMicrocode(folder.File("code.mot")));
  EXPECT_FALSE(controller.LastFlashResult().confirmed);
  EXPECT_EQ(wire.Written(), "");
  // A failure reaches the caller unchanged, the view closed first.
  scriptedUi->AnswerNext(MessageAnswer::Yes);
  EXPECT_EQ(ErrorOf([&] { controller.FlashMicrocode(folder.File("none.mot")); }).Number(),
            automation::runtime::kFileNotFound);
  std::vector<std::string> progress;
  for (const auto& e : scriptedUi->Events()) {
    if (e.kind == "progress") progress.push_back(e.text + ":" + e.title);
  }
  // The form shows the design caption first; the update's activation replaces it.
  EXPECT_EQ(progress, (std::vector<std::string>{
                          "caption:Calibration Download Progress", "caption:Uploading Microcode",
                          "close:", "caption:Calibration Download Progress",
                          "caption:Uploading Microcode", "label:Reading Code", "close:"}));
}

}  // namespace
}  // namespace brellix::testing
