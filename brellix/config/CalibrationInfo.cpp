// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The calibration information of a tool frame: reading its record from the controller, and the
// members that answer from it.
#include "automation/Error.h"
#include "config/CalInfoRecord.h"
#include "link/ControllerImpl.h"
#include "link/Errors.h"
#include "link/ReadLimits.h"
#include "link/ReplyText.h"
#include "link/UnlockCodeCase.h"
#include "link/Wire.h"

namespace brellix {
namespace {

// How often the memory editor is read for a record whose checksum fails.
constexpr int kCalInfoReads = 2;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  throw automation::RuntimeError(automation::runtime::kTypeMismatch);
}

// A rated load of the "DS" dump: in ASCII records the number before `end`; in binary records
// the two bytes after the label, high byte first, as every value of the binary dump is sent.
// (The low byte alone would give 68 for a rated force of 580.)
double RatedLoad(const std::string& reply, std::string_view label, char end, bool binary) {
  std::size_t at = link::FindNoCase(reply, label);
  if (at == std::string::npos) throw automation::RuntimeError(automation::runtime::kTypeMismatch);
  std::string_view s = std::string_view(reply).substr(at + label.size());
  if (binary) {
    if (s.size() < 2) throw automation::RuntimeError(automation::runtime::kTypeMismatch);
    return wire::BytesToInt16(wire::Byte(s[0]), wire::Byte(s[1]));
  }
  return link::ToInt16(s.substr(0, s.find(end)));
}

}  // namespace

std::string ControllerImpl::ReadUntilChar(char c) {
  std::string text;
  while (text.empty() || text.back() != c) {
    if (text.size() > limits::kReply) {
      throw errors::Flooded(errors::Silence::kCalInfo, text.size(),
                            "the '" + std::string(1, c) + "' it waited for");
    }
    std::string next = port->Read(1);
    if (next.empty()) throw errors::NotResponding(errors::Silence::kCalInfo);
    text += next;
  }
  return text;
}

std::string ControllerImpl::ReadDelimitedValue(char start, char end) {
  auto readOne = [&](std::size_t n) {
    if (n > limits::kReply) {
      throw errors::Flooded(errors::Silence::kCalInfo, n, "the end of a calibration value");
    }
    std::string c = port->Read(1);
    if (c.empty()) throw errors::NotResponding(errors::Silence::kCalInfo);
    return c[0];
  };
  // A separator lost or changed on the line would join two values into one, or skip one: the
  // value read then would be another's, so a value that runs over a separator is refused.
  std::string skipped;
  for (char c = readOne(0); c != start; c = readOne(skipped.size())) {
    if (c == end) {
      throw errors::Garbled("a value ended before its '" + std::string(1, start) + "'");
    }
    skipped += c;
  }
  std::string value;
  for (char c = readOne(0); c != end; c = readOne(value.size())) {
    if (c == start || c == wire::kNak || (end != wire::kCr && (c == wire::kCr || c == wire::kLf))) {
      throw errors::Garbled("the value \"" + value + "\" ran on past its end");
    }
    value += c;
  }
  return value;
}

void ControllerImpl::ReadCalibrationInfo() {
  EnsurePortOpen();
  clock->Pause(0.1);
  const bool monitoring = ReadMonitoringState();
  clock->Pause(0.1);
  ForceMonitoringOff();
  clock->Pause(0.1);
  const std::int16_t frame = ActiveFrame();
  clock->Pause(0.1);
  SensorMonitoring(monitoring);

  CalInfoRecord record;
  ReadCalInfoRecord(frame, record);
  if (!generation.Newer()) {
    // Older controllers hold only the force part of the torque unit; it is rebuilt here.
    countsPerForce = record.CountsPerForce();
    countsPerTorque = record.CountsPerTorque();
    serialNumber =
        FieldToString(record.Field(CalInfoRecord::kSerialNumber, CalInfoRecord::kSerialNumberSize));
    forceUnits =
        FieldToString(record.Field(CalInfoRecord::kForceUnits, CalInfoRecord::kForceUnitsSize));
    distanceUnits = FieldToString(
        record.Field(CalInfoRecord::kDistanceUnits, CalInfoRecord::kDistanceUnitsSize));
    torqueUnits = forceUnits + "-" + distanceUnits;
  }

  const bool monitoringAfter = ReadMonitoringState();
  ForceMonitoringOff();
  if (generation.sixteenBitMatrix) SendCommand(UpperUnlockCode());
  std::string dump = SendCommand("DS");
  maxForce = RatedLoad(dump, "Frated = ", ' ', dataMode == DataMode::Binary);
  maxTorque = RatedLoad(dump, "Trated = ", wire::kCr, dataMode == DataMode::Binary);
  calInfoKnown = true;
  SensorMonitoring(monitoringAfter);
}

void ControllerImpl::ReadCalInfoRecord(std::int16_t frame, CalInfoRecord& record) {
  const bool monitoring = ReadMonitoringState();
  ForceMonitoringOff();
  SendCommand(UpperUnlockCode());
  const std::int16_t mode = DataMode();
  DataMode(0);
  const bool lineFeeds = lfEnabled();
  lfEnabled(true);
  // Both are wanted in the cache before the record is read: a record that cannot be found is
  // reported with them.
  FrameName();
  ActiveFrame();

  if (generation.Newer()) {
    port->WriteString(std::string("DX") + wire::kCr);
    try {
      countsPerForce = link::LeadingNumber(ReadDelimitedValue('=', ','));
      countsPerTorque = link::LeadingNumber(ReadDelimitedValue('=', ','));
      forceUnits = ReadDelimitedValue('=', ',');
      torqueUnits = ReadDelimitedValue('=', ',');
      distanceUnits = ReadDelimitedValue('=', wire::kCr);
      ReadUntilChar(wire::kPrompt);
      std::string reply = SendCommand("TT");
      std::size_t ack = reply.find(wire::kAck);
      std::size_t from = ack == std::string::npos ? 0 : ack + 1;
      std::size_t cr = reply.find(wire::kCr, from);
      serialNumber = reply.substr(from, cr == std::string::npos ? std::string::npos : cr - from);

      record.CountsPerForce(countsPerForce);
      record.CountsPerTorque(countsPerTorque);
      StringToField(forceUnits,
                    record.Field(CalInfoRecord::kForceUnits, CalInfoRecord::kForceUnitsSize));
      StringToField(torqueUnits,
                    record.Field(CalInfoRecord::kTorqueUnits, CalInfoRecord::kTorqueUnitsSize));
      StringToField(distanceUnits,
                    record.Field(CalInfoRecord::kDistanceUnits, CalInfoRecord::kDistanceUnitsSize));
      // The record's field keeps seven characters, as the controller's memory does; the serial
      // number the controller tells is kept whole for SerialNumber.
      StringToField(serialNumber.substr(0, CalInfoRecord::kSerialNumberSize),
                    record.Field(CalInfoRecord::kSerialNumber, CalInfoRecord::kSerialNumberSize));
      DataMode(mode);
      lfEnabled(lineFeeds);
      SensorMonitoring(monitoring);
    } catch (const automation::Error& e) {
      // A device that has gone is no record that could not be read: that error says more.
      if (e.Number() == errc::kDeviceGone) throw;
      // The one text of this failure, and what made it fail.
      throw errors::CalInfoUnreadable().WithDetail(e.Message());
    }
    return;
  }

  // Older controllers: the record's bytes, one address at a time through the memory editor. A
  // record whose checksum fails may have been garbled on its way here: it is read once more
  // before it counts as lost.
  const auto address = static_cast<std::uint32_t>(generation.calInfoBaseAddress + 37 * frame);
  const std::string line = "ED" + link::Hex(address) + wire::kCr;
  CalInfoRecord read = record;
  for (int attempt = 1; attempt <= kCalInfoReads; ++attempt) {
    port->WriteString(line);
    port->Read(static_cast<std::int32_t>(line.size()));  // its echo
    try {
      for (std::size_t i = 0; i < CalInfoRecord::kSize; ++i) {
        ReadUntilChar(':');
        if (port->Read(1).empty()) throw errors::NotResponding(errors::Silence::kCalInfo);
        std::string two = port->Read(2);
        if (two.size() < 2) throw errors::NotResponding(errors::Silence::kCalInfo);
        read.bytes[i] = static_cast<std::uint8_t>(HexDigit(two[0]) * 16 + HexDigit(two[1]));
        port->WriteByte(wire::kCr);  // on to the next address
        clock->Pause(0.01);
      }
    } catch (const automation::Error&) {
      // The controller would take the next command line as bytes to edit: leave the editor,
      // and drop what it says to that, before the failure goes on.
      port->WriteByte('q');
      clock->Pause(0.35);
      Purge();
      throw;
    }
    clock->Pause(0.35);
    port->WriteByte('q');  // leave the editor
    ReadUntilChar(wire::kPrompt);
    if (read.ChecksumMatches()) break;
  }
  DataMode(mode);
  lfEnabled(lineFeeds);
  SensorMonitoring(monitoring);
  if (!read.ChecksumMatches()) {
    ActiveFrame();
    throw errors::CalInfoNotFound(frame, FrameName());
  }
  record = read;
}

double ControllerImpl::CountsPerForce() {
  if (!calInfoKnown) ReadCalibrationInfo();
  return generation.sixteenBitMatrix ? countsPerForce * 16 : countsPerForce;
}

double ControllerImpl::CountsPerTorque() {
  if (!calInfoKnown) ReadCalibrationInfo();
  return generation.sixteenBitMatrix ? countsPerTorque * 16 : countsPerTorque;
}

std::int16_t ControllerImpl::MaxForce() {
  if (!calInfoKnown) ReadCalibrationInfo();
  return link::RoundToInt16(maxForce);
}

std::int16_t ControllerImpl::MaxTorque() {
  if (!calInfoKnown) ReadCalibrationInfo();
  return link::RoundToInt16(maxTorque);
}

std::string ControllerImpl::SerialNumber() {
  if (!calInfoKnown) ReadCalibrationInfo();
  return serialNumber;
}

std::string ControllerImpl::ForceUnits() {
  if (!calInfoKnown) ReadCalibrationInfo();
  return forceUnits;
}

std::string ControllerImpl::TorqueUnits() {
  if (!calInfoKnown) ReadCalibrationInfo();
  return torqueUnits;
}

std::string ControllerImpl::DistanceUnits() {
  if (!calInfoKnown) ReadCalibrationInfo();
  return distanceUnits;
}

}  // namespace brellix
