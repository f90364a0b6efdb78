// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Whole microcode updates against the simulated controller, on the virtual clock: the update,
// the repair of a corrupt controller through Reset, and the faults the simulator can stage.
#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "RecordingTraceSink.h"
#include "SRecordText.h"
#include "TempFolder.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/MicrocodeCheck.h"
#include "brellix/Port.h"
#include "brellix/TracingPort.h"
#include "brellix/UploadLogFolder.h"
#include "sim/SimBackend.h"

namespace brellix::testing {
namespace {

using calvex::testing::ReadText;
using calvex::testing::TempFolder;
using calvex::testing::WriteText;

// Runs the real Controller against a simulated one. Open builds the chain of controller, tracing
// port and port; afterwards a test can compare what went over the wire (sink), what the user was
// shown (ui) and what the flash holds (model).
class FlashSim : public ::testing::Test {
 protected:
  // The backend has to be registered before Open uses a "sim:" port name. The log folder is a
  // setting outside the fixture, so it is pointed at this test's own temporary folder.
  FlashSim() {
    sim::RegisterSimBackend();
    SetUploadLogFolder(folder.path.string());
    // Blocks 5000 to 7000 with data and a gap, a record across 5000/6000, and the start block.
    std::string text = RecordLine(0, 0, {'f', 'w'}) + "\n";
    // 32 records of 32 bytes fill 4000 to 43FF, the start of the block that must be written last.
    for (std::uint32_t a = 0x4000; a < 0x4400; a += 32)
      text += RecordLine(1, a, Bytes(32, a & 0xFF)) + "\n";
    // 5FF0 plus 32 bytes ends at 600F, so 16 bytes belong to block 5000 and 16 to block 6000; the
    // reader has to split the record.
    text += RecordLine(1, 0x5FF0, Bytes(32, 7)) + "\n";
    text += RecordLine(2, 0x7800, Bytes(16, 9), true) + "\n";
    text += RecordLine(9, 0x4000, {}) + "\n";
    WriteText(folder.File("code.mot"), text);
  }
  // Resets the shared log folder setting, so that later tests do not point at a folder that is
  // gone.
  ~FlashSim() override { SetUploadLogFolder(""); }

  // Each call replaces the controller and the model, so a reference from an earlier call must not
  // be used again. The sink, clock and ui carry over and keep what they have gathered. ResetOnOpen
  // must come before OpenPort, and the model can be fetched only once the port is open.
  Controller& Open(const std::string& options, bool reset = true) {
    auto traced = std::make_unique<TracingPort>(std::make_unique<Port>(clock), sink, clock);
    controller = std::make_unique<Controller>(std::move(traced), clock, ui);
    controller->ResetOnOpen(reset);
    controller->OpenPort("sim:" + options, "");
    model = sim::LastSimModel();
    return *controller;
  }

  // The simulated flash holds exactly the blocks of the file.
  void ExpectFlashHoldsTheFile() {
    // The expected blocks come from CheckMicrocode on the same file. Equal counts plus a match for
    // each block of the file also rule out extra blocks in the flash.
    MicrocodeCheck check = CheckMicrocode(folder.File("code.mot"));
    const auto& flash = model->State().flash;
    ASSERT_EQ(flash.size(), check.blocks.size());
    for (const auto& block : check.blocks) {
      auto it = flash.find(block.base);
      ASSERT_NE(it, flash.end()) << block.code;
      EXPECT_TRUE(it->second == block.image) << block.code;
    }
  }

  std::vector<std::string> BoxTitles() const {
    std::vector<std::string> titles;
    // A box without a title is listed by its text, so that it can still be recognised in the
    // expected lists.
    for (const auto& b : ui->Boxes()) titles.push_back(b.title.empty() ? b.text : b.title);
    return titles;
  }

  TempFolder folder;
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>(0.0);
  std::shared_ptr<ScriptedUserInterface> ui = std::make_shared<ScriptedUserInterface>();
  std::shared_ptr<RecordingTraceSink> sink = std::make_shared<RecordingTraceSink>();
  std::unique_ptr<Controller> controller;
  std::shared_ptr<sim::ControllerModel> model;
};

TEST_F(FlashSim, ACompleteUpdateThenAResetThatFindsRunningMicrocode) {
  Controller& c = Open("");
  ui->AnswerNext(MessageAnswer::Yes);
  // Taken after Open, so the time spent on the opening reset does not count towards the update.
  const double before = clock->Now();
  EXPECT_TRUE(c.FlashMicrocode(folder.File("code.mot")));
  const FlashResult& result = c.LastFlashResult();
  EXPECT_TRUE(result.Succeeded());
  // The file starts with 4000, yet block 0400 goes last: until the start block is written, only
  // the boot loader can run.
  EXPECT_EQ(result.blocksWritten, (std::vector<std::string>{"0500", "0600", "0700", "0400"}));
  EXPECT_TRUE(result.echoMismatches.empty());
  ExpectFlashHoldsTheFile();
  EXPECT_FALSE(model->State().bootLoader);
  // Four blocks of 3 s and more each, in no real time.
  EXPECT_GT(clock->Now() - before, 4 * 3.5);
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Microcode Update"});

  std::string banner = c.Reset();
  EXPECT_NE(banner.find("Version 6.01"), std::string::npos);
  EXPECT_EQ(c.FirmwareVersion(), 6.01);
  // The unlock code went out twice and never reached the trace or the log.
  EXPECT_EQ(sink->sent.find("KVM3158926"), std::string::npos);
  EXPECT_EQ(sink->received.find("KVM3158926"), std::string::npos);
  const std::string log = ReadText(folder.File("uploadLog.txt"));
  EXPECT_EQ(log.find("KVM3158926"), std::string::npos);
  // The mask stands directly before the read-back of the start block, which shows that the code
  // was sent at that point and hidden in the log.
  EXPECT_NE(log.find("\rWrote:\r\n**********\r\r\n\rWrote: \r\nFR04,00,1000\r\r\n"),
            std::string::npos);
}

TEST_F(FlashSim, AnUpdateStoppedByTheHostEndsAfterABlockWithItsLogInPlace) {
  WriteText(folder.File("uploadLog.txt"), "the log of the update before");
  Controller& c = Open("");
  ui->AnswerNext(MessageAnswer::Yes);
  ui->AtYield("Downloading data to address 0x6000", 1, [&] { c.Interrupt(); });
  auto e = ErrorOf([&] { c.FlashMicrocode(folder.File("code.mot")); });
  EXPECT_EQ(e.Number(), errc::kInterrupted);
  EXPECT_EQ(e.Detail(),
            "the microcode update stopped after 1 of its 4 blocks (the last one written: 0500): "
            "the controller's microcode is incomplete, and it starts only its boot loader until "
            "an update runs to its end; the upload log holds what was done");
  const FlashResult& result = c.LastFlashResult();
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.blocksWritten, std::vector<std::string>{"0500"});
  // The log of what was done stands in the place of the one before, and nothing beside it.
  const std::string log = ReadText(folder.File("uploadLog.txt"));
  EXPECT_NE(log.find("\rWrote:\r\nFW0500"), std::string::npos);
  EXPECT_NE(log.find("\rWrote: \r\nFR05,00,1000\r"), std::string::npos);
  EXPECT_EQ(log.find("FW0600"), std::string::npos);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"code.mot", "uploadLog.txt"}));
  EXPECT_EQ(sink->sent.find("FW0600"), std::string::npos) << "nothing of the next block";
  EXPECT_TRUE(model->State().bootLoader);

  // The restart's repair, which the message points to, writes the whole microcode.
  ui->ChooseNext(folder.File("code.mot"));
  ui->AnswerNext(MessageAnswer::Yes);
  c.Reset();
  ExpectFlashHoldsTheFile();
  EXPECT_FALSE(model->State().bootLoader);
  EXPECT_EQ(c.FirmwareVersion(), 6.01);
}

TEST_F(FlashSim, AnUpdateStoppedBeforeTheEraseLeavesTheMicrocodeAsItWas) {
  Controller& c = Open("");
  const std::size_t before = sink->sent.size();
  ui->AnswerNext(MessageAnswer::Yes);
  ui->AtYield("Reading Code", 1, [&] { c.Interrupt(); });
  auto e = ErrorOf([&] { c.FlashMicrocode(folder.File("code.mot")); });
  EXPECT_EQ(e.Number(), errc::kInterrupted);
  EXPECT_EQ(e.Detail(),
            "the microcode update stopped before the controller erased its microcode: it runs "
            "the microcode it ran");
  EXPECT_EQ(sink->sent.size(), before) << "nothing was sent";
  EXPECT_FALSE(std::filesystem::exists(folder.File("uploadLog.txt")));
  EXPECT_NE(c.Reset().find("Version 6.01"), std::string::npos);
}

TEST_F(FlashSim, ACorruptControllerIsUpdatedThroughTheRepairOfReset) {
  Controller& c = Open("microcode-corrupt", false);
  ui->ChooseNext(folder.File("code.mot"));
  ui->AnswerNext(MessageAnswer::Yes);
  EXPECT_EQ(c.Reset(), "");  // the reset that repaired; the one after it found the microcode
  EXPECT_EQ(c.FirmwareVersion(), 6.01);
  EXPECT_EQ(BoxTitles(), (std::vector<std::string>{"Microcode Corrupt!", "Microcode Update"}));
  ExpectFlashHoldsTheFile();
  EXPECT_TRUE(c.LastFlashResult().Succeeded());
  // Two carriage returns told the boot loader from a download left halfway, one more woke it;
  // no code went before "FU".
  EXPECT_EQ(sink->sent.substr(0, 6), "\x17\r\r\rFU");
  EXPECT_FALSE(model->State().bootLoader);
}

TEST_F(FlashSim, ACorruptControllerStaysCorruptWhenTheUpdateIsDeclined) {
  Controller& c = Open("microcode-corrupt", false);
  ui->ChooseNext(folder.File("code.mot"));
  ui->AnswerNext(MessageAnswer::No);
  auto e = ErrorOf([&] { c.Reset(); });
  EXPECT_EQ(e.Number(), errc::kMicrocodeCorrupt);
  EXPECT_EQ(sink->sent, "\x17\r\r\x17")
      << "the warning declined: nothing but the two restarts and the two carriage returns that "
         "told the boot loader from a download";
  EXPECT_FALSE(c.LastFlashResult().confirmed);
}

TEST_F(FlashSim, FaultsOfTheController) {
  struct Case {
    std::string options;
    bool completes;
    std::vector<std::string> mismatches;
    std::vector<std::string> differed;
    std::vector<std::string> boxes;
  };
  // One wrong echo per block is tolerated and recorded, so faults in 0500 and 0700 still complete.
  // The same option given twice for 0600 makes a second mismatch in one block, which ends the
  // update.
  const Case cases[] = {
      {"bad-readback=0600", true, {}, {"0600"}, {"Microcode Update", "Error Uploading"}},
      {"bad-echo=0700", true, {"0700"}, {}, {"Microcode Update"}},
      {"bad-echo=0500,bad-echo=0700", true, {"0500", "0700"}, {}, {"Microcode Update"}},
      {"bad-echo=0600,bad-echo=0600", false, {"0600"}, {}, {"Microcode Update"}},
  };
  for (const auto& c : cases) {
    // A fresh interface for each case keeps the boxes of earlier cases out of the comparison. It
    // must be set before Open, which hands it to the new controller.
    ui = std::make_shared<ScriptedUserInterface>();
    Controller& controller = Open(c.options);
    ui->AnswerNext(MessageAnswer::Yes);
    if (c.completes) {
      EXPECT_TRUE(controller.FlashMicrocode(folder.File("code.mot"))) << c.options;
      EXPECT_TRUE(controller.LastFlashResult().completed) << c.options;
      EXPECT_FALSE(model->State().bootLoader) << c.options;
      ExpectFlashHoldsTheFile();  // a wrong echo or read-back leaves the flash as written
    } else {
      auto e = ErrorOf([&] { controller.FlashMicrocode(folder.File("code.mot")); });
      EXPECT_EQ(e.Number(), errc::kFwCommandFailed) << c.options;
      EXPECT_EQ(e.Description(), "There was a problem writing the fw command for block 0600");
      EXPECT_EQ(controller.LastFlashResult().blocksWritten, std::vector<std::string>{"0500"});
      // The microcode was erased and the start block never written: only the boot loader runs,
      // and the next restart asks for the microcode again.
      EXPECT_TRUE(model->State().bootLoader);
      EXPECT_EQ(ErrorOf([&] { controller.Reset(); }).Number(), errc::kMicrocodeCorrupt);
    }
    // In the failing case this runs after the extra Reset, so it also shows that Reset left the
    // result of the failed update in place.
    EXPECT_EQ(controller.LastFlashResult().echoMismatches, c.mismatches) << c.options;
    EXPECT_EQ(controller.LastFlashResult().readBackDiffered, c.differed) << c.options;
    auto titles = BoxTitles();
    // The extra Reset of the failing case can add boxes of its own, so the list is cut to the
    // expected length. A shorter list is not padded and still fails the comparison.
    titles.resize(std::min(titles.size(), c.boxes.size()));
    EXPECT_EQ(titles, c.boxes) << c.options;
  }
}

TEST_F(FlashSim, AFileTheControllerCannotTakeSendsNothing) {
  // The second record is cut to 20 characters and closed with 00, so the good record before it
  // must not lead to a partial update.
  WriteText(folder.File("bad.mot"), RecordLine(1, 0x4000, Bytes(8)) + "\n" +
                                        RecordLine(1, 0x4008, Bytes(8)).substr(0, 20) + "00\n");
  WriteText(folder.File("nodata.mot"), RecordLine(0, 0, Bytes(8)) + "\n" + RecordLine(9, 0, {}));
  WriteText(folder.File("high.mot"), RecordLine(2, 0x41000, Bytes(8)) + "\n");
  struct Case {
    std::string file;
    std::uint32_t number;
  };
  const Case cases[] = {{"bad.mot", 1},
                        {"nodata.mot", automation::runtime::kSubscriptOutOfRange},
                        {"high.mot", errc::kFwCommandFailed}};
  for (const auto& c : cases) {
    // Without the opening reset, whose restart byte would reach the trace, the sink must stay
    // empty. It is shared by the cases, so a byte sent in one would also show in the next.
    Controller& controller = Open("", false);
    ui->AnswerNext(MessageAnswer::Yes);
    auto e = ErrorOf([&] { controller.FlashMicrocode(folder.File(c.file)); });
    EXPECT_EQ(e.Number(), c.number) << c.file << ": " << e.Description();
    EXPECT_EQ(sink->sent, "") << c.file;
    EXPECT_TRUE(model->State().flash.empty());
    // The file is judged before the log is created, so a refused file leaves no log behind.
    EXPECT_FALSE(std::filesystem::exists(folder.File("uploadLog.txt")));
  }
}

}  // namespace
}  // namespace brellix::testing
