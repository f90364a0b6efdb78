// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "ConfigInternals.h"
#include "ControllerFixture.h"
#include "config/CalInfoRecord.h"

namespace brellix::testing {

inline const std::string ACK(1, '\x06');
inline const std::string NAK(1, '\x15');
inline const std::string CR = "\r";
inline const std::string CRLF = "\r\n";
inline const std::string CTRL_W(1, '\x17');
inline const std::string CTRL_T(1, '\x14');

// A plain command's answer: its echo, ACK and the prompt.
inline std::string Plain(const std::string& command) {
  return command + CR + ACK + CRLF + ">";
}
// A query's answer: its echo, ACK, the value, then ACK and the prompt.
inline std::string Value(const std::string& command, const std::string& value) {
  return command + CR + ACK + value + CRLF + ACK + CRLF + ">";
}

// What the scripted controller holds for the calibration information reads.
struct CalInfoScript {
  std::string frameReply = "0) BASE, 0, 0, 0, 0, 0, 0, SN FT1234";
  std::string dx = "FC=1000.5,TC=50,FU=N,TU=N-m,DU=m";
  std::string serial = "FT1234";
  std::string ds = "Fscalar = 8  Tscalar = 4\r\nFrated = 660  Trated = 60\r\nBtemp = 0";
  bool monitoring = false;
  bool unlockBeforeDs = false;
  // Whether the frame number and name are asked for ("TF"), or already cached.
  bool askFrame = true;
  bool askName = true;
  // The data mode the record read switches back to.
  std::string restoreMode = "CDA";
  // The older controllers' memory editor: the record and the address it starts at.
  bool editor = false;
  CalInfoRecord record;
  unsigned address = 0xDCE8;
  // What a second read of the editor shows, for a record whose checksum failed the first time.
  std::optional<CalInfoRecord> reread;
};

// A Controller on the scripted port, opened without a reset, with the script builders the
// configuration tests share.
class ConfigFixture : public ControllerFixture {
 protected:
  void SetUp() override { Open(); }

  // A new port and Controller on the same clock and user interface, for one case of a table
  // that leaves scripted answers behind.
  void Fresh() {
    auto owned = std::make_unique<ScriptedPort>(clock);
    port = owned.get();
    controller = std::make_unique<Controller>(std::move(owned), clock, ui);
    controller->ResetOnOpen(false);
    Open();
  }

  void Expect(const std::string& command, const std::string& reply) {
    port->On(command + CR, reply);
  }
  void ExpectPlain(const std::string& command) { Expect(command, Plain(command)); }
  void ExpectValue(const std::string& command, const std::string& value) {
    Expect(command, Value(command, value));
  }
  void ExpectMonitoringQuery(bool on) {
    ExpectValue("SM", on ? "Sensor monitoring enabled" : "Sensor monitoring disabled");
  }

  static std::string Hex(unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
  }

  // The memory editor showing `record` from `address` on: one line per address, the next on
  // every carriage return, the prompt after "q".
  void ExpectEditor(unsigned address, const CalInfoRecord& record) {
    std::string line = "ED" + Hex(address, 0);
    port->On(line + CR, line + CR + ACK + CRLF + Hex(address, 4) + ": " + Hex(record.bytes[0], 2));
    for (std::size_t i = 1; i <= CalInfoRecord::kSize; ++i) {
      unsigned shown = i < CalInfoRecord::kSize ? record.bytes[i] : 0xFF;
      port->On(CR, CRLF + Hex(address + static_cast<unsigned>(i), 4) + ": " + Hex(shown, 2));
    }
    port->On("q", "q" + CRLF + ">");
  }

  // Every exchange of one read of the active frame's calibration information, in order.
  void ExpectCalibrationInfoRead(const CalInfoScript& s) {
    ExpectMonitoringQuery(s.monitoring);
    ExpectPlain("SM0");
    if (s.askFrame) ExpectValue("TF", s.frameReply);  // the active frame
    ExpectPlain(s.monitoring ? "SM1" : "SM0");
    ExpectRecordRead(s);
    // The rated loads.
    ExpectMonitoringQuery(s.monitoring);
    ExpectPlain("SM0");
    if (s.unlockBeforeDs) ExpectPlain("KVM3158926");
    ExpectValue("DS", s.ds);
    ExpectPlain(s.monitoring ? "SM1" : "SM0");
  }

  // The exchanges of reading one frame's record, in order.
  // What a read of one frame's record sends before the record itself: monitoring off, the
  // unlock code, ASCII records with line feeds, and the frame's name when it is not cached.
  void ExpectBeforeTheRecord(bool monitoring = false, bool askName = true,
                             const std::string& frameReply = CalInfoScript().frameReply) {
    ExpectMonitoringQuery(monitoring);
    ExpectPlain("SM0");
    ExpectPlain("KVM3158926");
    ExpectPlain("CDA");
    ExpectValue("CL", "Line feeds enabled");
    ExpectPlain("CL1");
    if (askName) ExpectValue("TF", frameReply);
  }

  void ExpectRecordRead(const CalInfoScript& s) {
    ExpectBeforeTheRecord(s.monitoring, s.askName, s.frameReply);
    if (s.editor) {
      ExpectEditor(s.address, s.record);
      if (s.reread) ExpectEditor(s.address, *s.reread);
    } else {
      ExpectValue("DX", s.dx);
      ExpectValue("TT", s.serial);
    }
    ExpectPlain(s.restoreMode);
    ExpectPlain("CL1");
    ExpectPlain(s.monitoring ? "SM1" : "SM0");
  }

  // A record whose checksum is right.
  static CalInfoRecord SoundRecord(double countsPerForce, double countsPerTorque,
                                   const std::string& serial, const std::string& force,
                                   const std::string& distance) {
    CalInfoRecord r;
    r.CountsPerForce(countsPerForce);
    r.CountsPerTorque(countsPerTorque);
    StringToField(serial, r.Field(CalInfoRecord::kSerialNumber, CalInfoRecord::kSerialNumberSize));
    StringToField(force, r.Field(CalInfoRecord::kForceUnits, CalInfoRecord::kForceUnitsSize));
    StringToField(force, r.Field(CalInfoRecord::kTorqueUnits, CalInfoRecord::kTorqueUnitsSize));
    StringToField(distance,
                  r.Field(CalInfoRecord::kDistanceUnits, CalInfoRecord::kDistanceUnitsSize));
    r.bytes[CalInfoRecord::kChecksum] = r.Sum();
    return r;
  }
};

}  // namespace brellix::testing
