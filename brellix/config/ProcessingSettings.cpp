// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Sensor processing settings, the start-up buffer and monitoring.
#include <cctype>

#include "brellix/ErrorNumbers.h"
#include "brellix/WireBytes.h"
#include "link/ControllerImpl.h"
#include "link/Errors.h"
#include "link/NextField.h"
#include "link/ReadLimits.h"
#include "link/ReplyText.h"
#include "link/Wire.h"

namespace brellix {
namespace {

using link::ContainsNoCase;
using link::Decimal;
using link::SaysEnabled;

// How long the controller has to echo "SM0" before it is taken to have lost it, and how long
// it has to answer "SM" before the question is asked again.
constexpr double kMonitorEchoWait = 0.35;
// What is left of a wait that has, for all purposes, run out.
constexpr double kClockResolution = 1e-9;
// A line that keeps flooding without ever echoing "SM0" is left to itself after this long.
constexpr double kMonitorOffLimit = 3.0;
// "SM" is asked this many times before the controller is taken to be off.
constexpr int kMonitorQueries = 10;

bool IsHexDigit(char c) {
  return std::isxdigit(wire::Byte(c)) != 0;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return std::toupper(wire::Byte(c)) - 'A' + 10;
}

}  // namespace

void ControllerImpl::ForgetConfiguration() {
  tempComp.Forget();
  collectPeaks.Forget();
  sensorMonitoring.Forget();
  sampleFrequency.Forget();
  sensorAveraging.Forget();
  filterClock.Forget();
  startUpBuffer.Forget();
  activeFrame.Forget();
  frameName.Forget();
  toolFrameDataKnown = false;
  calMatrixKnown = false;
  calInfoKnown = false;
}

bool ControllerImpl::TempComp() {
  if (!tempComp.known) tempComp.Set(SaysEnabled(SendCommand("ST")));
  return tempComp.value;
}

void ControllerImpl::TempComp(bool value) {
  SendCommand(value ? "ST1" : "ST0");
  tempComp.value = value;
}

bool ControllerImpl::CollectPeaks() {
  if (!collectPeaks.known) collectPeaks.Set(SaysEnabled(SendCommand("SP")));
  return collectPeaks.value;
}

void ControllerImpl::CollectPeaks(bool value) {
  collectPeaks.Forget();
  SendCommand(value ? "SP1" : "SP0");
  collectPeaks.value = value;
}

bool ControllerImpl::SensorMonitoring() {
  if (!sensorMonitoring.known) sensorMonitoring.Set(SaysEnabled(SendCommand("SM")));
  return sensorMonitoring.value;
}

void ControllerImpl::SensorMonitoring(bool value) {
  try {
    SendCommand(value ? "SM1" : "SM0");
    sensorMonitoring.value = value;
  } catch (const automation::Error& e) {
    // A monitor condition that keeps reporting makes the transaction fail; switching
    // monitoring off must get through all the same.
    const bool monitorReport =
        e.Number() >= errc::FromController(100) && e.Number() <= errc::FromController(150);
    if (monitorReport && !value) {
      ForceMonitoringOff();
      clock->Pause(0.3);
      Purge();
    }
  }
}

std::int16_t ControllerImpl::SampleFrequency() {
  if (!sampleFrequency.known) sampleFrequency.Set(ParseAckValue(SendCommand("SF"), 2));
  return sampleFrequency.value;
}

void ControllerImpl::SampleFrequency(std::int16_t value) {
  SendCommand("SF" + Decimal(value));
  sampleFrequency.value = value;
  sampleFrequency.Forget();
}

std::int16_t ControllerImpl::SensorAveraging() {
  if (sensorAveraging.known) return sensorAveraging.value;
  std::string reply = SendCommand("SA");
  std::int16_t averaging = 0;
  if (!ContainsNoCase(reply, "off")) {
    std::size_t equals = reply.find('=');
    std::string text = equals == std::string::npos ? reply : reply.substr(equals + 1);
    if (dataMode == DataMode::Binary) {
      averaging = static_cast<std::int16_t>(wire::BytesToLong(text, 2));
    } else {
      averaging = link::NarrowToInt16(wire::NextField(text, false));
    }
  }
  sensorAveraging.Set(averaging);
  return averaging;
}

void ControllerImpl::SensorAveraging(std::int16_t value) {
  SendCommand("SA" + Decimal(value));
  sensorAveraging.value = value;
}

std::int16_t ControllerImpl::FilterClock() {
  if (!filterClock.known) filterClock.Set(ParseAckValue(SendCommand("FC"), 2));
  return filterClock.value;
}

void ControllerImpl::FilterClock(std::int16_t value) {
  SendCommand("FC" + Decimal(value));
  filterClock.value = value;
}

std::string ControllerImpl::StartUpBuffer() {
  if (startUpBuffer.known) return startUpBuffer.value;
  std::string reply = SendCommand("ZC");
  std::size_t ack = reply.find(wire::kAck);
  std::string text = ack == std::string::npos ? reply : reply.substr(ack + 1);
  std::string buffer;
  std::size_t cr = text.find(wire::kCr);
  if (cr != std::string::npos && cr >= 1) {
    buffer = text.substr(0, cr);
    if (buffer.back() == ';') buffer.pop_back();
  }
  startUpBuffer.Set(buffer);
  return buffer;
}

void ControllerImpl::StartUpBuffer(const std::string& value) {
  // The text goes between double quotes on a command line: a quote would end it early and a
  // carriage return would end the line, and the controller would run the rest as commands.
  if (value.find('"') != std::string::npos || value.find(wire::kCr) != std::string::npos) {
    throw errors::InvalidStartUpBuffer();
  }
  SendCommand("ZC0,\"" + value + "\"");
  startUpBuffer.Forget();
}

void ControllerImpl::EraseAllMonitorConditions() {
  EnsurePortOpen();
  auto readUntil = [&](char wanted, const char* what) {
    for (std::size_t n = 0;; ++n) {
      if (n > limits::kReply) {
        throw errors::Flooded(errors::Silence::kAcknowledgement, n, what);
      }
      std::string c = port->Read(1);
      if (c.empty()) throw errors::NotResponding(errors::Silence::kAcknowledgement);
      if (c[0] == wanted) return;
    }
  };
  port->WriteString(std::string("MD*") + wire::kCr);
  readUntil('?', "its question");  // the controller asks for confirmation
  port->WriteString(std::string("Y") + wire::kCr);
  readUntil(wire::kPrompt, "its prompt");
}

std::int16_t ControllerImpl::ParseAckValue(const std::string& reply, int byteCount) const {
  std::size_t ack = reply.find(wire::kAck);
  std::size_t start = ack == std::string::npos ? 0 : ack + 1;
  std::string_view value = std::string_view(reply).substr(start);
  if (dataMode == DataMode::Binary) {
    return static_cast<std::int16_t>(wire::BytesToLong(value.substr(0, byteCount), byteCount));
  }
  std::size_t digits = 0;
  while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
  if (digits == 0) throw automation::RuntimeError(automation::runtime::kTypeMismatch);
  return link::ToInt16(value.substr(0, digits));
}

std::string ControllerImpl::NextToken(std::string& text, char separator) {
  std::size_t at = text.find(separator);
  std::string token;
  if (at == std::string::npos) {
    token = std::move(text);
    text.clear();
  } else {
    token = text.substr(0, at);
    text.erase(0, at + 1);
  }
  return token;
}

void ControllerImpl::ApplyStartupSettings() {
  std::string buffer = StartUpBuffer();
  while (!buffer.empty()) {
    std::string token = NextToken(buffer, ';');
    if (token.size() == 3 && token.starts_with("CD")) {
      switch (token[2]) {
        case 'A':
          dataMode = DataMode::Ascii;
          break;
        case 'B':
          dataMode = DataMode::Binary;
          break;
        case 'E':
          checkSumOn = true;
          break;
        case 'U':
          checkSumOn = false;
          break;
        case 'D':
          dataType = DataType::D;
          break;
        case 'H':
          dataType = DataType::H;
          break;
        case 'R':
          dataType = DataType::R;
          break;
        default:
          break;
      }
    } else if (token.starts_with("CV")) {
      std::string_view hex = std::string_view(token).substr(2);
      bool allHex = true;
      for (char c : hex) allHex = allHex && IsHexDigit(c);
      if (!allHex) continue;
      // Only the low eight bits name axes, so the rest of a long mask can be dropped as it goes.
      unsigned mask = 0;
      for (char c : hex) mask = ((mask << 4) | static_cast<unsigned>(HexValue(c))) & 0xFFu;
      // Records carry only the six force and torque axes: the resultants FR and TR are
      // enabled, but the record format does not count them, as with EnableAxes.
      for (int i = 0; i < 8; ++i) axisEnabled[i] = (mask >> i & 1u) != 0;
    }
  }
}

void ControllerImpl::ForceMonitoringOff() {
  port->WriteChars(std::string("SM0") + wire::kCr, 4);
  sensorMonitoring.value = false;
  const std::string echo = std::string("SM0") + wire::kCr;
  const double begun = clock->Now();
  double started = begun;
  std::string text;
  bool found = false;
  std::size_t searchedTo = 0;
  while (true) {
    std::size_t from = searchedTo >= echo.size() ? searchedTo - (echo.size() - 1) : 0;
    if (link::FindNoCase(text, echo, from) != std::string::npos) {
      found = true;
      break;
    }
    searchedTo = text.size();
    const double now = clock->Now();
    // Reports can flood faster than the clock is looked at; the flood has had its share.
    if (text.size() > limits::kReply) break;
    const double left =
        std::min(kMonitorEchoWait - (now - started), kMonitorOffLimit - (now - begun));
    if (left <= kClockResolution) break;
    std::int32_t waiting = port->WaitForInput(1, left, *clock);
    if (waiting > 0) {
      started = clock->Now();
      text += port->Read(waiting);
    }
  }
  if (!found) return;
  for (std::size_t n = 0; n < limits::kReply && text.back() != wire::kPrompt; ++n) {
    std::string c = port->Read(1);
    if (c.empty()) return;
    text += c;
  }
}

bool ControllerImpl::ReadMonitoringState() {
  const std::string query = std::string("SM") + wire::kCr;
  port->WriteChars(query, 3);
  int queries = 1;
  double started = clock->Now();
  std::string text;
  // Where the answer words may start in what is new: only the last few characters of what
  // was searched already can begin one.
  constexpr std::size_t kLongestWord = sizeof("disabled") - 1;
  std::size_t searchFrom = 0;
  while (true) {
    std::int32_t waiting = port->InputCount();
    if (waiting > 0) text += port->Read(waiting);
    // "enabled" is found inside "disabled" too: the first test tells the two apart.
    if (link::FindNoCase(text, "disabled", searchFrom) != std::string::npos ||
        link::FindNoCase(text, "enabled", searchFrom) != std::string::npos) {
      break;
    }
    searchFrom = text.size() > kLongestWord ? text.size() - kLongestWord : 0;
    if (text.size() > limits::kReply) {
      throw errors::Flooded(errors::Silence::kCalInfo, text.size(), "the answer to \"SM\"");
    }
    const double left = kMonitorEchoWait - (clock->Now() - started);
    if (left <= kClockResolution) {
      if (queries >= kMonitorQueries) throw errors::NotResponding(errors::Silence::kCalInfo);
      port->WriteChars(query, 3);
      ++queries;
      started = clock->Now();
    } else if (waiting <= 0) {
      port->WaitForInput(1, left, *clock);
    }
  }
  return ContainsNoCase(text, "enabled");
}

}  // namespace brellix
