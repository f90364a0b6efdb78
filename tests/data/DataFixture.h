// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "brellix/ErrorNumbers.h"

namespace brellix::testing {

inline const std::string ACK(1, '\x06');
inline const std::string NAK(1, '\x15');
inline const std::string CR = "\r";
inline const std::string LF = "\n";
inline const std::string CTRL_T(1, '\x14');

// The reply to a plain command line: its echo, ACK, CR, LF and the prompt.
inline std::string Acked(const std::string& command) {
  return command + CR + ACK + CR + LF + ">";
}

// A record format, set up through the public setters as a host would.
struct Format {
  std::int16_t mode = 0;  // 0 ASCII, 1 binary
  std::int16_t type = 2;  // 0 H, 1 D, 2 R
  bool checksum = false;
  bool wide = false;  // a 16-bit matrix in use
  std::string axes = "FX FY FZ TX TY TZ";
};

// A big-endian two's-complement field of `width` bytes.
inline std::string Field(std::int32_t value, int width) {
  std::string bytes;
  for (int i = width - 1; i >= 0; --i)
    bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return bytes;
}

// A decimal ASCII record: status and fields, each field `width` characters after its comma.
inline std::string Decimal(const std::vector<int>& values, int width) {
  std::string rec;
  for (std::size_t i = 0; i < values.size(); ++i) {
    char field[32];
    if (i == 0) {
      std::snprintf(field, sizeof field, "%d", values[i]);
    } else {
      std::snprintf(field, sizeof field, ",%*d", width, values[i]);
    }
    rec += field;
  }
  return rec;
}

// The byte that makes a binary record add up.
inline std::string Sum(const std::string& bytes) {
  unsigned total = 0;
  for (char c : bytes) total += static_cast<unsigned char>(c);
  return std::string(1, static_cast<char>(total & 0xFF));
}

// A Controller opened on the scripted port, with helpers to set the record format.
class DataFixture : public ControllerFixture {
 protected:
  void SetUp() override { Open(); }

  void Apply(const Format& f) {
    port->On("CD" + std::string(f.mode ? "B" : "A") + CR, Acked(f.mode ? "CDB" : "CDA"));
    controller->DataMode(f.mode);
    const char* types[] = {"CDH", "CDD", "CDR"};
    port->On(std::string(types[f.type]) + CR, Acked(types[f.type]));
    controller->DataType(f.type);
    port->On(std::string(f.checksum ? "CDE" : "CDU") + CR, Acked(f.checksum ? "CDE" : "CDU"));
    controller->checkSum(f.checksum);
    port->On("\r", Acked("CV"));
    controller->EnableAxes(f.axes);
    ControllerInternals::SetControllerVersionFlag(*controller, f.wide ? 1 : 0);
    Mark();
  }

  // Caches the line-feed setting: asked of the controller the first time, written after that.
  void CacheLineFeeds(bool on) {
    if (!lineFeedsCached) {
      port->On("CL\r", "CL" + CR + ACK + (on ? "Line feeds enabled" : "Line feeds disabled") + CR +
                           ACK + CR + ">");
      lineFeedsCached = true;
    } else {
      port->On(on ? "CL1\r" : "CL0\r", Acked(on ? "CL1" : "CL0"));
      controller->lfEnabled(on);
    }
    EXPECT_EQ(controller->lfEnabled(), on);
    Mark();
  }

  // Forgets what was written so far.
  void Mark() { mark = port->Written().size(); }
  std::string WrittenSinceMark() const { return port->Written().substr(mark); }

  std::array<std::int32_t, 7> Record() {
    std::array<std::int32_t, 7> r{};
    for (std::int16_t i = 0; i <= 6; ++i) r[i] = controller->SensorDataRecord(i);
    return r;
  }

  std::size_t mark = 0;
  bool lineFeedsCached = false;
};

}  // namespace brellix::testing
