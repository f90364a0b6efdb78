// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The long operations of a dashboard's controller, run by its station against the simulated
// controller inside this program on the virtual clock, where a whole download, a verification
// and a microcode update take a moment: each ends with the outcome the page is told, the files
// sent for it are removed, and the controller is left as it was asked to be.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "HostClock.h"
#include "SRecordText.h"
#include "TempFolder.h"
#include "brellix/UploadLogFolder.h"
#include "dashboard/Station.h"
#include "sim/SimBackend.h"

namespace brellix::cli::dashboard {
namespace {

using brellix::testing::Bytes;
using brellix::testing::RecordLine;
using calvex::testing::TempFolder;
using calvex::testing::WriteText;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Polls `condition` every 5 ms for at most 20 s.
bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

class StationTransferTest : public ::testing::Test {
 protected:
  StationTransferTest() {
    sim::RegisterSimBackend();
    SetUploadLogFolder(folder.path.string());
    std::string mot;
    for (std::uint32_t a = 0x4000; a < 0x4100; a += 32) mot += RecordLine(1, a, Bytes(32)) + "\n";
    WriteText(folder.File("code.mot"), mot + RecordLine(9, 0x4000, {}) + "\n");
  }
  ~StationTransferTest() override {
    if (station) {
      station->Stop();
      station->Join();
    }
    board.Shutdown();
    SetUploadLogFolder("");
  }

  // A station on the in-process simulator with `simOptions`, opened and paused: on the
  // virtual clock a stream would run as fast as the processor can read it.
  Station& Paused(const std::string& simOptions) {
    GlobalOptions options;
    options.port = "sim:" + simOptions;
    options.ports = {options.port};
    options.virtualClock = true;
    station = std::make_unique<Station>(0, options, clock, board, changes, 1000, 30.0);
    EXPECT_NE(station->Submit(StationAction::kPause).id, 0u);
    station->Start();
    EXPECT_TRUE(Eventually([&] { return State() == "paused"; })) << State();
    return *station;
  }

  std::string State() const {
    const std::string text = station->Describe().Dump();
    const std::string key = "\"state\":\"";
    const std::size_t at = text.find(key);
    return text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size());
  }

  // Runs the operation to its end, answering every question Yes or OK as the page would.
  StationOperation Run(TransferKind kind, const std::string& file, const std::string& given,
                       const std::string& encoding = "auto") {
    TransferRequest request;
    request.kind = kind;
    request.file = uploads.Save("test", ".file", ReadFile(file), given);
    request.encoding = encoding;
    sent = request.file->Path();
    Submitted submitted = station->Submit(std::move(request));
    EXPECT_NE(submitted.id, 0u) << submitted.refusal;
    std::optional<StationOperation> op;
    EXPECT_TRUE(Eventually([&] {
      for (const PageQuestion& q : board.Questions()) {
        questions.push_back(q.title);
        PageAnswer answer;
        answer.button = q.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
        board.Answer(q.id, answer);
      }
      op = station->LastOperation();
      return op && op->id == submitted.id && op->state != "running" && !station->Transfer();
    }));
    return op.value_or(StationOperation{});
  }

  TempFolder folder;
  HostClock clock;
  Changes changes;
  PageBoard board{[] {}};
  Uploads uploads;
  std::unique_ptr<Station> station;
  std::string sent;  // where the last file sent was stored
  std::vector<std::string> questions;
};

const std::string kCalibration = BRELLIX_TEST_DATA "/FT12345.dat";

TEST_F(StationTransferTest, AWholeDownloadAndAVerificationEndDoneWithTheFileGone) {
  Paused("");
  StationOperation op = Run(TransferKind::kDownload, kCalibration, "../FT12345.dat");
  EXPECT_EQ(op.action, "download");
  EXPECT_EQ(op.file, "FT12345.dat");
  EXPECT_EQ((std::pair{op.encoding, op.frame}), (std::pair{std::string("auto"), -1}));
  EXPECT_EQ(op.state, "done") << op.message;
  EXPECT_EQ(op.message, "FT12345.dat downloaded and verified");
  EXPECT_NE(op.result.Dump().find("\"transfer_failed\":false"), std::string::npos);
  EXPECT_NE(op.result.Dump().find("\"verified\":true"), std::string::npos);
  EXPECT_TRUE(questions.empty()) << "a download that goes through asks nothing";
  EXPECT_FALSE(std::filesystem::exists(sent)) << "the file went with the operation";
  EXPECT_EQ(State(), "paused") << "a paused controller stays paused";

  op = Run(TransferKind::kVerify, kCalibration, "FT12345.dat");
  EXPECT_EQ((std::pair{op.action, op.state}),
            (std::pair{std::string("verify"), std::string("done")}));
  EXPECT_EQ(op.message, "FT12345.dat verified");
  EXPECT_FALSE(std::filesystem::exists(sent));
}

TEST_F(StationTransferTest, AMicrocodeUpdateRestartsTheControllerToRunIt) {
  Paused("");
  StationOperation op = Run(TransferKind::kFlash, folder.File("code.mot"), "code.mot");
  EXPECT_EQ(questions, std::vector<std::string>{"Microcode Update"});
  EXPECT_EQ(op.state, "done") << op.message;
  EXPECT_EQ(op.message, "microcode written: 2 blocks, each read back equal. Upload log: " +
                            folder.File("uploadLog.txt") +
                            ". The controller was restarted to run it");
  EXPECT_NE(op.result.Dump().find("\"blocks_written\":[\"0500\",\"0400\"]"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(sent));
  EXPECT_EQ(State(), "paused");
  // After the restart the controller answers again: the next request reads its dumps (which
  // hold its factory calibration, not the file's).
  EXPECT_EQ(Run(TransferKind::kVerify, kCalibration, "FT12345.dat").message,
            "the verification of FT12345.dat failed: Values don't match. Expected: 8192 Found: "
            "4096");
}

// A file the update would refuse is refused before its warning, and the controller, which was
// sent nothing, is not restarted: its bias holds.
TEST_F(StationTransferTest, AMicrocodeFileRefusedAsksNothingAndRestartsNothing) {
  Paused("");
  ASSERT_NE(station->Submit(StationAction::kBias).id, 0u);
  ASSERT_TRUE(Eventually([&] {
    std::optional<StationOperation> op = station->LastOperation();
    return op && op->action == "bias" && op->state == "done";
  }));
  std::string bad = RecordLine(1, 0x4000, Bytes(16)) + "\n";
  bad[bad.size() - 2] = bad[bad.size() - 2] == '0' ? '1' : '0';  // its checksum broken
  WriteText(folder.File("bad.mot"), bad + RecordLine(9, 0x4000, {}) + "\n");
  StationOperation op = Run(TransferKind::kFlash, folder.File("bad.mot"), "bad.mot");
  EXPECT_TRUE(questions.empty()) << "the warning was asked for a file that is refused";
  EXPECT_EQ(op.state, "failed");
  EXPECT_EQ(op.message.rfind("error 1: Checksum in file failed.", 0), 0u) << op.message;
  EXPECT_EQ(op.message.find("restart"), std::string::npos) << op.message;
  EXPECT_EQ(State(), "paused");
  // Streamed a moment: the records are still biased to zero.
  const std::uint64_t from = station->RecordsFrom(0, 1).first;
  ASSERT_NE(station->Submit(StationAction::kResume).id, 0u);
  ASSERT_TRUE(Eventually([&] { return station->RecordsFrom(from, 10).records.size() >= 10; }));
  ASSERT_NE(station->Submit(StationAction::kPause).id, 0u);
  for (const StampedSample& r : station->RecordsFrom(from, 10).records) {
    EXPECT_EQ(r.sample.counts, (std::array<std::int32_t, 6>{})) << "the bias was dropped";
  }
}

TEST_F(StationTransferTest, WhatTheLibraryRefusesIsTheOperationsFailure) {
  struct Case {
    const char* what;
    std::string simOptions;
    std::string encoding;
    std::string message;
  };
  const Case cases[] = {
      {"16-bit on older firmware", "firmware=5.20", "16",
       "error 0x800409B3: This controller does not support 16-bit downloads"},
      {"a refused byte", "download-nak-byte=20", "auto",
       "the transfer of FT12345.dat failed: byte 0x33 of matrix entry (1,1) was refused with NAK: "
       "\"E106 Download aborted\""},
  };
  for (const Case& c : cases) {
    Paused(c.simOptions);
    StationOperation op = Run(TransferKind::kDownload, kCalibration, "FT12345.dat", c.encoding);
    EXPECT_EQ(op.state, "failed") << c.what;
    EXPECT_EQ(op.message, c.message) << c.what;
    EXPECT_FALSE(std::filesystem::exists(sent)) << c.what;
    station->Stop();
    station->Join();
    station.reset();
  }
}

TEST_F(StationTransferTest, NoLongOperationOnAControllerThatIsNotOpen) {
  GlobalOptions options;
  options.port = "/dev/no-such-controller";
  options.ports = {options.port};
  station = std::make_unique<Station>(0, options, clock, board, changes, 1000, 30.0);
  station->Start();
  ASSERT_TRUE(Eventually([&] { return State() == "failed"; }));
  TransferRequest request;
  request.file = uploads.Save("test", ".dat", "x", "FT12345.dat");
  Submitted submitted = station->Submit(std::move(request));
  EXPECT_EQ(submitted.id, 0u);
  EXPECT_EQ(submitted.refusal, "the controller is not open: restart it first");
  EXPECT_FALSE(station->Transfer());
}

}  // namespace
}  // namespace brellix::cli::dashboard
