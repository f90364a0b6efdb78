// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Diagnostics.h"

#include <cstdio>

#include "RecordStatus.h"

namespace brellix::node {
namespace {

// Turns the stream's counters and link state into one diagnostic report of named values, a level
// and a sentence. Describe compares the current counts with the previous report's to get the
// record rate and new losses, lists the values, and then picks level and message from the link
// state first and the records' condition second. The small functions before it only format text.
// Nothing is kept between calls, so the caller supplies the earlier counts.
std::string Number(double value, int decimals) {
  char text[64];
  // snprintf stops at the buffer's size, so a number longer than 63 characters is cut, not written
  // past the end.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// "40 counts per N, 1000 counts per N-m".
std::string Calibration(const DeviceInfo& device) {
  // Three decimals are always printed, so a factor of 40 reads "40.000 counts per N".
  return Number(device.countsPerForce, 3) + " counts per " + device.forceUnit + ", " +
         Number(device.countsPerTorque, 3) + " counts per " + device.torqueUnit;
}

std::string Published(const DeviceInfo& device) {
  if (device.units == OutputUnits::kCounts) return "counts";
  return "N and N-m (from " + device.forceUnit + " and " + device.torqueUnit + ")";
}

std::string Reconnecting(const NodeSettings& settings) {
  return "trying again every " + Number(settings.reconnectSeconds, 1) + " s";
}

}  // namespace

// Searches in the order the values were added and returns a copy of the first match.
std::optional<std::string> DiagnosticReport::Value(const std::string& key) const {
  for (const auto& [k, v] : values) {
    if (k == key) return v;
  }
  return std::nullopt;
}

DiagnosticReport Describe(const NodeSettings& settings, const StreamCounts& now,
                          const StreamCounts* before) {
  DiagnosticReport report;
  auto add = [&report](const std::string& key, const std::string& value) {
    report.values.emplace_back(key, value);
  };
  const double span = before ? now.seconds - before->seconds : 0;
  // A rate needs two reports that both found the link streaming, time passed between them, and a
  // record count that did not go back. With 1000 records at 10 s and 1500 at 12 s the rate is 500
  // / 2 = 250.0 a second; if a condition fails, the report says "none" instead of a misleading
  // zero.
  const bool measured = before && span > 0 && before->state == LinkState::kStreaming &&
                        now.state == LinkState::kStreaming && now.records >= before->records;
  const double rate = measured ? static_cast<double>(now.records - before->records) / span : 0;
  // The comparison comes before the subtraction because the result is unsigned: a count lower than
  // before would wrap to a huge number. The first report has nothing to compare with and counts no
  // losses.
  const std::uint64_t droppedSince = before && now.droppedRecords >= before->droppedRecords
                                         ? now.droppedRecords - before->droppedRecords
                                         : 0;

  add("Port", settings.port);
  // The device's details are read only while connected, so without a connection these keys are
  // absent and hardwareId stays empty.
  if (now.connected) {
    const DeviceInfo& d = now.device;
    report.hardwareId = d.serialNumber;
    add("Firmware", d.firmware);
    add("Serial number", d.serialNumber);
    add("Tool frame", std::to_string(d.toolFrame) + " (" + d.frameName + ")");
    add("Calibration", Calibration(d));
    add("Published in", Published(d));
    add("Sample frequency", std::to_string(d.sampleFrequency) + " a second");
  }
  add("Record format", Name(settings.format));
  add("Record rate", measured ? Number(rate, 1) + " a second" : "none");
  add("Records", std::to_string(now.records));
  add("Dropped records", std::to_string(now.droppedRecords));
  add("Resynchronisations",
      std::to_string(now.resyncs) + " (" + std::to_string(now.skippedBytes) + " bytes skipped)");
  add("Link errors", std::to_string(now.linkErrors));
  add("Reconnections", std::to_string(now.reconnects));
  add("Status code", std::to_string(now.status));
  add("Bias", now.bias);
  add("Last error", now.lastError.empty() ? "none" : now.lastError);

  // The three states without a stream return here, so the checks on status and losses below apply
  // to a streaming link only. The values are already in the report by then, whatever the state.
  switch (now.state) {
    case LinkState::kConnecting:
      report.level = DiagnosticLevel::kError;
      report.message = now.lastError.empty() ? "connecting to the controller"
                                             : "cannot reach the controller: " + now.lastError +
                                                   "; " + Reconnecting(settings);
      return report;
    case LinkState::kLost:
      report.level = DiagnosticLevel::kError;
      report.message = "the controller was lost: " + now.lastError + "; " + Reconnecting(settings);
      return report;
    case LinkState::kStopped:
      report.level = DiagnosticLevel::kError;
      report.message = "the node has stopped streaming";
      return report;
    case LinkState::kStreaming:
      break;
  }
  // A status code outranks lost records: when both occur the message names only the status, and
  // the loss still shows under "Dropped records". If neither applies, the level keeps its default,
  // kOk.
  if (now.status != 0) {
    report.level = DiagnosticLevel::kWarn;
    report.message = "streaming; the records report " + StatusMessage(now.status);
  } else if (droppedSince > 0) {
    report.level = DiagnosticLevel::kWarn;
    report.message = "streaming; " + std::to_string(droppedSince) +
                     " records lost on the line since the last report";
  } else {
    report.message = "streaming";
  }
  return report;
}

}  // namespace brellix::node
