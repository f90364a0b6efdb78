// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The diagnostics of the node: the level and the sentence for each state of the stream, and the
// values a person reads to see what the controller is doing.
#include <gtest/gtest.h>

#include "Diagnostics.h"

namespace brellix::node {
namespace {

// Each test fills in snapshots of the stream's counts by hand, passes them to Describe with the
// settings, and checks the level, sentence and named values that come back, so no port is opened
// here. Streaming supplies a healthy baseline, and a case changes the fields it is about. The last
// argument of Describe is the snapshot of the previous report, or null when there was none. The
// record rate and the warning about dropped records depend on the difference between the two
// snapshots, not on the totals.
NodeSettings Settings() {
  NodeSettings settings;
  settings.port = "/dev/ttyUSB0";
  return settings;
}

// The device values are fixed, so two snapshots differ only in seconds and records until a test
// changes more. Status, dropped records and last error are left at their defaults, which the rows
// that expect a plain "streaming" rely on.
StreamCounts Streaming(double seconds, std::uint64_t records) {
  StreamCounts counts;
  counts.state = LinkState::kStreaming;
  counts.connected = true;
  counts.seconds = seconds;
  counts.records = records;
  counts.device.firmware = "6.01";
  counts.device.serialNumber = "FT12345";
  counts.device.forceUnit = "lbf";
  counts.device.torqueUnit = "lbf-in";
  counts.device.countsPerForce = 177.5;
  counts.device.countsPerTorque = 113;
  counts.device.sampleFrequency = 1000;
  counts.device.frameName = "BASE";
  return counts;
}

TEST(DiagnosticsTest, AStreamIsOkWithItsRateAndDevice) {
  // The rate is 1823 - 1000 = 823 records over 11.0 - 10.0 = 1 second. Dividing the totals instead
  // would give 1823 / 11, about 165.7.
  const StreamCounts before = Streaming(10.0, 1000);
  const StreamCounts now = Streaming(11.0, 1823);
  const DiagnosticReport report = Describe(Settings(), now, &before);
  EXPECT_EQ(report.level, DiagnosticLevel::kOk);
  EXPECT_EQ(report.message, "streaming");
  EXPECT_EQ(report.hardwareId, "FT12345");
  EXPECT_EQ(report.Value("Port"), "/dev/ttyUSB0");
  EXPECT_EQ(report.Value("Firmware"), "6.01");
  EXPECT_EQ(report.Value("Record rate"), "823.0 a second");
  EXPECT_EQ(report.Value("Calibration"), "177.500 counts per lbf, 113.000 counts per lbf-in");
  EXPECT_EQ(report.Value("Published in"), "N and N-m (from lbf and lbf-in)");
  EXPECT_EQ(report.Value("Tool frame"), "0 (BASE)");
  EXPECT_EQ(report.Value("Records"), "1823");
  // The first report has no period to measure a rate over.
  EXPECT_EQ(Describe(Settings(), now, nullptr).Value("Record rate"), "none");
}

TEST(DiagnosticsTest, LevelsByWhatHappened) {
  const StreamCounts before = Streaming(0, 0);
  const struct {
    // A plain function pointer is enough because the lambdas capture nothing; one with a capture
    // would not convert.
    const char* what;
    void (*change)(StreamCounts&);
    DiagnosticLevel level;
    const char* message;
  } cases[] = {
      {"first attempt", [](StreamCounts& c) { c.state = LinkState::kConnecting; },
       DiagnosticLevel::kError, "connecting to the controller"},
      {"first attempt failed",
       [](StreamCounts& c) {
         c.state = LinkState::kConnecting;
         // The state is the same as in the first row, so the error text alone turns "connecting"
         // into "cannot reach".
         c.lastError = "Port open failed";
       },
       DiagnosticLevel::kError,
       "cannot reach the controller: Port open failed; trying again every 1.0 s"},
      {"lost",
       [](StreamCounts& c) {
         c.state = LinkState::kLost;
         c.connected = false;
         c.lastError = "The device has gone";
       },
       DiagnosticLevel::kError,
       "the controller was lost: The device has gone; trying again every 1.0 s"},
      {"stopped", [](StreamCounts& c) { c.state = LinkState::kStopped; }, DiagnosticLevel::kError,
       "the node has stopped streaming"},
      {"status", [](StreamCounts& c) { c.status = 2; }, DiagnosticLevel::kWarn,
       "streaming; the records report status 2: a monitor condition of the controller is met"},
      {"dropped", [](StreamCounts& c) { c.droppedRecords = 3; }, DiagnosticLevel::kWarn,
       "streaming; 3 records lost on the line since the last report"},
  };
  for (const auto& c : cases) {
    // A new snapshot for each row keeps one row's change from leaking into the next.
    StreamCounts now = Streaming(1.0, 100);
    c.change(now);
    const DiagnosticReport report = Describe(Settings(), now, &before);
    EXPECT_EQ(report.level, c.level) << c.what;
    EXPECT_EQ(report.message, c.message) << c.what;
  }
}

// Records dropped long ago are in the count, but warn only in the report after they were lost.
TEST(DiagnosticsTest, DroppedRecordsWarnOnce) {
  StreamCounts first = Streaming(0, 0);
  StreamCounts second = Streaming(1, 100);
  // The count is a running total: here 2 - 0 = 2 are new, which warns, while in the third snapshot
  // 2 - 2 = 0 are new, so the level is ok again although the total still reads 2.
  second.droppedRecords = 2;
  StreamCounts third = Streaming(2, 200);
  third.droppedRecords = 2;
  EXPECT_EQ(Describe(Settings(), second, &first).level, DiagnosticLevel::kWarn);
  const DiagnosticReport later = Describe(Settings(), third, &second);
  EXPECT_EQ(later.level, DiagnosticLevel::kOk);
  EXPECT_EQ(later.Value("Dropped records"), "2");
}

// A controller that was lost has no device to describe and no rate.
TEST(DiagnosticsTest, NoDeviceValuesWithoutAController) {
  // Starts from default counts rather than Streaming, which would fill in the device values this
  // test expects to be absent.
  StreamCounts now;
  now.state = LinkState::kLost;
  now.lastError = "gone";
  now.seconds = 5;
  // An earlier snapshot one second older is given, so the rate of "none" cannot be put down to a
  // missing previous report.
  const StreamCounts before = Streaming(4, 0);
  const DiagnosticReport report = Describe(Settings(), now, &before);
  EXPECT_FALSE(report.Value("Firmware").has_value());
  EXPECT_EQ(report.Value("Record rate"), "none");
  EXPECT_EQ(report.Value("Last error"), "gone");
  EXPECT_EQ(report.hardwareId, "");
}

}  // namespace
}  // namespace brellix::node
