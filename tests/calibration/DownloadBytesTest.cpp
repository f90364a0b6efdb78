// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The download on exact bytes: what the host sends, in order, against a scripted controller
// that echoes every byte and acknowledges every line, on the virtual clock.
#include <gtest/gtest.h>

#include <bit>

#include "CalFiles.h"
#include "TransferFixture.h"
#include "brellix/ErrorNumbers.h"
#include "calibration/TransferProcedures.h"

namespace brellix::testing {
namespace {

using calibration::CalFileSnapshot;

class DownloadBytes : public TransferFixture {
 protected:
  CalFileSnapshot Snapshot(const TestCalFile& values) {
    CalFileSnapshot s = calibration::LoadCalFileSnapshot(files.Write(values));
    calibration::ComputeIntegerMatrix(s);
    return s;
  }

  void Generation(bool floating, bool supports16) {
    transfer.generation.sixteenBitMatrix = floating;
    transfer.generation.firmware =
        supports16 ? link::Generation::Firmware::Newer : link::Generation::Firmware::Older;
  }

  // The lines after the matrix for the default TestCalFile, on a controller that takes 16-bit
  // matrices, into frame 0.
  static std::vector<std::string> DefaultSettings(bool floating) {
    std::vector<std::string> lines = {
        "TF 0",      "DN FT4321", "DV3F",    "DSfs,8192", "DSts,8192", "DSfc,40",
        "DStc,1000", "DSfr,580",  "DStr,20", "DSbt,2070", "DSgt,2070",
    };
    const int slopes[] = {-3, 5, 0, 12, -7, 2};
    for (int i = 0; i < 6; ++i) {
      const std::string axis = std::to_string(i) + ",";
      for (const std::string& line :
           {"DSbv," + axis + "0", "DSbs," + axis + std::to_string(slopes[i]), "DSgv," + axis + "0",
            "DSgs," + axis + "10"}) {
        lines.push_back(line);
      }
    }
    lines.push_back("dgn,8");
    // 32768 - 16 x the unbiased vector 120 -85 310 -42 17 3 0 0.
    for (const char* bias : {"DD0,30848", "DD1,34128", "DD2,27808", "DD3,33440", "DD4,32496",
                             "DD5,32720", "DD6,32768", "DD7,32768"}) {
      lines.push_back(bias);
    }
    lines.push_back("DGn,6");
    if (floating) {
      // counts x range / counts: 580 N and 20 N-m.
      for (const char* range : {"dp0,580", "dp1,580", "dp2,580", "dp3,20", "dp4,20", "dp5,20"}) {
        lines.push_back(range);
      }
    }
    lines.push_back("RS");
    return lines;
  }

  // The bytes of matrix entry (row, col) as they go out; rows 6 and 7 are zeros.
  static std::string EntryBytes(const CalFileSnapshot& cal, bool floating, int row, int col) {
    if (floating) {
      const float value = row < 6 ? static_cast<float>(cal.matrix[row][col]) : 0.0f;
      const auto bits = std::bit_cast<std::uint32_t>(value);
      return {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
              static_cast<char>(bits >> 8), static_cast<char>(bits)};
    }
    const auto bits = static_cast<std::uint16_t>(row < 6 ? cal.intMatrix[row][col] : 0);
    return {static_cast<char>(bits >> 8), static_cast<char>(bits)};
  }

  // Every exchange of a download, the matrix bytes echoed, the lines acknowledged.
  static std::vector<Exchange> Download(const CalFileSnapshot& cal, bool floating, char frame,
                                        const std::vector<std::string>& settings) {
    std::vector<Exchange> out;
    for (const char* line : {"CD A", "DGN,6", "KVM3158926"}) {
      out.push_back({std::string(line) + CR, Plain(line)});
    }
    const std::string mode = floating ? "DF" : "DT";
    out.push_back({mode + CR, mode + CRLF + ACK});
    out.push_back({std::string(1, frame), std::string(1, frame)});
    auto echoed = [&](const std::string& bytes) {
      for (char b : bytes) {
        out.push_back({std::string(1, b), std::string(1, b)});
        out.push_back({ACK, ""});
      }
    };
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) echoed(EntryBytes(cal, floating, row, col));
    }
    for (int i = 0; i < 6; ++i) echoed(std::string("\0\0", 2));
    // After the last acknowledgement the controller stores the matrix and prompts.
    out.back() = {ACK, CRLF + ">", 0.05};
    for (const std::string& line : settings) out.push_back({line + CR, Plain(line)});
    return out;
  }

  CalFiles files;
};

TEST_F(DownloadBytes, TheWholeDownloadInEitherEncoding) {
  for (bool floating : {false, true}) {
    SCOPED_TRACE(floating ? "single precision" : "16-bit integers");
    ScriptedPort line(clock);
    ScriptedUserInterface shown;
    calibration::CalTransfer t(
        *clock, shown,
        {.firmware = link::Generation::Firmware::Newer, .sixteenBitMatrix = floating});
    t.BindCalPort(line);
    std::unique_ptr<ProgressView> progress = shown.CreateProgressView();
    t.calFile = Snapshot(TestCalFile{});
    const auto exchanges = Download(t.calFile, floating, '\0', DefaultSettings(floating));
    Script(line, exchanges);

    calibration::DownloadCalibration(t, *progress, -1);
    EXPECT_EQ(line.Written(), Sent(exchanges));
    EXPECT_EQ(line.PendingTriggers(), 0u);
    EXPECT_EQ(line.Unread(), "");
    EXPECT_FALSE(t.transferError);
    EXPECT_EQ(t.transferLog, "") << "cleared at the end";
    EXPECT_EQ(progress->Value(), 128.0f) << "from 1 to exactly 128";
    EXPECT_TRUE(shown.Boxes().empty());
    EXPECT_EQ(line.Calls().front(), "PurgeBuffers(12)");

    // The step labels, from the matrix to the end.
    const std::vector<std::string> labels = LabelsShown(shown);
    ASSERT_GE(labels.size(), 4u);
    EXPECT_EQ(labels[0], "Downloading Matrix");
    EXPECT_EQ(labels[1], "Downloading Matrix(0,0)");
    EXPECT_EQ(labels[48], "Downloading Matrix(5,7)");
    EXPECT_EQ(labels[49], "Downloading Matrix(6,0)");
    EXPECT_EQ(labels[64], "Downloading Matrix(7,7)");
    EXPECT_EQ(labels[65], "Downloading Tool Frame Info");
    EXPECT_EQ(labels[66], "Downloading Tool Frame Info 1");
    EXPECT_EQ(labels[72], "Setting Tool Frame Number");
    EXPECT_EQ(labels[labels.size() - 2], "Saving Run-Time Memory");
    EXPECT_EQ(labels.back(), "");
    const std::vector<std::string> analog = {"Setting analog range 0", "Setting analog range 5"};
    EXPECT_EQ(std::count(labels.begin(), labels.end(), analog[1]), floating ? 1 : 0);

    // Timing: 0.3 s before every matrix entry, and inside a 16-bit word between its bytes.
    const auto& writes = line.Writes();
    std::size_t frameByte = 4;  // "CD A", "DGN,6", the unlock code and the mode line came first
    EXPECT_NEAR(writes[frameByte + 1].time - writes[frameByte].time, 0.6, 1e-9)
        << "0.3 s after the frame byte, 0.3 s before the first entry";
    if (!floating) {
      EXPECT_NEAR(writes[frameByte + 3].time - writes[frameByte + 2].time, 0.3, 1e-9);
    } else {
      EXPECT_EQ(writes[frameByte + 3].time, writes[frameByte + 2].time) << "no pause in a word";
    }
  }
}

TEST_F(DownloadBytes, EdgeCasesOfTheFrameTheSerialTheCountsAndTheBias) {
  struct Case {
    std::string name;
    std::function<void(TestCalFile&)> change;
    bool floating;
    bool supports16;
    std::int16_t toolFrame;
    char frameByte;
    std::map<std::size_t, std::string> lines;  // settings lines that differ from the default
    std::string serialAfter;                   // calFile's serial number once the download ran
  };
  const Case cases[] = {
      {"the file's own frame",
       [](TestCalFile& s) { s.toolFrame = 3; },
       false,
       true,
       -1,
       '\x03',
       {{0, "TF 3"}},
       "FT4321"},
      {"a frame given",
       [](TestCalFile& s) { s.toolFrame = 3; },
       false,
       true,
       5,
       '\x05',
       {{0, "TF 5"}},
       "FT4321"},
      {"eight characters, 16-bit integers",
       [](TestCalFile& s) { s.serialNumber = "FT123456"; },
       false,
       true,
       -1,
       '\0',
       {{1, "DN 123456"}},
       "123456"},
      {"eight characters, single precision",
       [](TestCalFile& s) { s.serialNumber = "FT123456"; },
       true,
       true,
       -1,
       '\0',
       {{1, "DN FT123456"}},
       "FT123456"},
      {"counts 0.5 and 2.5",
       [](TestCalFile& s) {
         s.countsPerForce = 0.5;
         s.countsPerTorque = 2.5;
       },
       false,
       true,
       -1,
       '\0',
       {{5, "DSfc,1"}, {6, "DStc,2"}},
       "FT4321"},
      {"bias of an older controller",
       [](TestCalFile&) {},
       false,
       false,
       -1,
       '\0',
       {{36, "DD0,12"},
        {37, "DD1,-8"},
        {38, "DD2,31"},
        {39, "DD3,-4"},
        {40, "DD4,1"},
        {41, "DD5,0"},
        {42, "DD6,0"},
        {43, "DD7,0"}},
       "FT4321"},
      {"an unbiased value of 100",
       [](TestCalFile& s) { s.unbiasedVector[0] = 100; },
       false,
       true,
       -1,
       '\0',
       {{36, "DD0,31168"}},
       "FT4321"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPort line(clock);
    ScriptedUserInterface shown;
    calibration::CalTransfer t(*clock, shown,
                               {.firmware = c.supports16 ? link::Generation::Firmware::Newer
                                                         : link::Generation::Firmware::Older,
                                .sixteenBitMatrix = c.floating});
    t.BindCalPort(line);
    std::unique_ptr<ProgressView> progress = shown.CreateProgressView();
    TestCalFile values;
    c.change(values);
    t.calFile = Snapshot(values);
    std::vector<std::string> settings = DefaultSettings(c.floating);
    // Counts 0.5 and 2.5 would change the analog ranges too; no case in single precision has them.
    if (c.floating) {
      ASSERT_EQ(values.countsPerForce, 40);
    }
    for (const auto& [index, text] : c.lines) settings[index] = text;
    const auto exchanges = Download(t.calFile, c.floating, c.frameByte, settings);
    Script(line, exchanges);
    calibration::DownloadCalibration(t, *progress, c.toolFrame);
    EXPECT_EQ(line.Written(), Sent(exchanges));
    EXPECT_FALSE(t.transferError);
    EXPECT_EQ(progress->Value(), 128.0f);
    EXPECT_EQ(t.calFile.serialNumber, c.serialAfter);
  }
}

TEST_F(DownloadBytes, ATransferErrorAtTheTenthEntryLeavesTheProgressAt15) {
  Generation(false, true);
  transfer.calFile = Snapshot(TestCalFile{});
  auto exchanges = Download(transfer.calFile, false, '\0', DefaultSettings(false));
  // Entry 10 is (1,1): its high byte is the 9th word's after the frame byte, exchange 5 + 4 x 9.
  const std::size_t refused = 5 + 4 * 9;
  ASSERT_EQ(exchanges[refused].sent, EntryBytes(transfer.calFile, false, 1, 1).substr(0, 1));
  exchanges.resize(refused + 1);
  // The controller's report arrives a little after its NAK: the download waits for it.
  exchanges.back().reply = NAK;
  Script(exchanges);
  port.On("", "E106 Download aborted\r\n>", 0.1);  // fires with the NAK's own trigger

  calibration::DownloadCalibration(transfer, *view, -1);
  EXPECT_TRUE(transfer.transferError);
  EXPECT_EQ(view->Value(), 15.0f);
  EXPECT_EQ(port.Written(), Sent(exchanges)) << "nothing after the refused byte";
  EXPECT_TRUE(transfer.transferLog.ends_with("E106 Download aborted\r\n>")) << transfer.transferLog;
  EXPECT_EQ(Labels().back(), "Downloading Matrix(1,1)") << "the entry's label still shows";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error sending byte"});
  EXPECT_EQ(port.Unread(), "");
}

// Where a stop request comes: in the matrix the word whose label shows has been echoed and
// acknowledged whole (the padding rows show theirs before they send it); in the settings the
// step stops before its line goes out.
struct StopPoint {
  std::string label;
  int occurrence;
  std::size_t exchanges;  // those made before the stop
  bool inDownloadMode;
};

class StoppedDownload : public DownloadBytes, public ::testing::WithParamInterface<StopPoint> {};

INSTANTIATE_TEST_SUITE_P(
    Steps, StoppedDownload,
    ::testing::Values(StopPoint{"Downloading Matrix(1,1)", 1, 5 + 4 * 10, true},
                      StopPoint{"Downloading Matrix(7,7)", 1, 5 + 4 * 63, true},
                      StopPoint{"Setting Scale", 2, 5 + 4 * 70 + 4, false}),
    [](const auto& info) { return "stop" + std::to_string(info.index); });

TEST_P(StoppedDownload, AStopRequestEndsTheDownloadAtTheNextStepAndSaysWhere) {
  const StopPoint& c = GetParam();
  Generation(false, true);
  transfer.calFile = Snapshot(TestCalFile{});
  auto exchanges = Download(transfer.calFile, false, '\0', DefaultSettings(false));
  Script(exchanges);
  exchanges.resize(c.exchanges);
  ui.AtYield(c.label, c.occurrence, [&] { interruption.Request(); });
  auto e = ErrorOf([&] { calibration::DownloadCalibration(transfer, *view, -1); });
  EXPECT_EQ(e.Number(), errc::kInterrupted);
  EXPECT_EQ(e.Detail(), "at its step \"" + c.label + "\"");
  EXPECT_EQ(port.Written(), Sent(exchanges)) << "nothing after the step";
  EXPECT_EQ(transfer.inDownloadMode, c.inDownloadMode);
  EXPECT_TRUE(transfer.matrixBegun);
  EXPECT_FALSE(transfer.transferError);
  EXPECT_FALSE(interruption.Pending()) << "the request was taken";
}

TEST_F(DownloadBytes, InputAfterAnAcknowledgementStopsTheDownload) {
  Generation(false, true);
  transfer.calFile = Snapshot(TestCalFile{});
  auto exchanges = Download(transfer.calFile, false, '\0', DefaultSettings(false));
  exchanges.resize(6);            // the preamble, the frame byte, and the first matrix byte
  exchanges.back().reply += "?";  // its echo and one character more
  Script(exchanges);
  calibration::DownloadCalibration(transfer, *view, -1);
  EXPECT_TRUE(transfer.transferError);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Got unexpected echo"});
  EXPECT_EQ(port.Written(), Sent(exchanges) + ACK);
  EXPECT_EQ(view->Value(), 6.0f);
}

TEST_F(DownloadBytes, AFileTheControllerCannotTakeIsRefusedBeforeAnythingIsSent) {
  Generation(false, true);
  TestCalFile values;
  values.unbiasedVector[6] = 2048;
  transfer.calFile = Snapshot(values);
  auto e = ErrorOf([&] { calibration::DownloadCalibration(transfer, *view, -1); });
  EXPECT_EQ(e.Number(), errc::kCalFileNotAccepted);
  EXPECT_NE(e.Description().find("gauge 6"), std::string::npos) << e.Description();
  EXPECT_EQ(port.Written(), "");
  EXPECT_TRUE(port.Calls().empty()) << "not even the purge";
}

}  // namespace
}  // namespace brellix::testing
