// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace brellix::sim {

inline constexpr int kFrameCount = 10;   // tool frames 0..9 (the frame number is one digit)
inline constexpr int kCalInfoSize = 37;  // calibration information record of one frame
inline constexpr std::uint16_t kCalInfoBase = 0xDCE8;  // memory address of frame 0's record
inline constexpr int kGaugeChannels = 8;

// The calibration a tool frame holds: matrix, scale factors and the values the "DS" dump shows.
struct FrameCalibration {
  std::array<std::array<std::int16_t, 8>, 6> matrix{};  // counts = matrix / fscalar x gauges
  // A matrix downloaded in single-precision ("DF"): counts = floatMatrix x gauges; the "qc" dump
  // shows it scaled by fscalar.
  bool floatEncoding = false;
  std::array<std::array<float, 8>, 6> floatMatrix{};
  std::int32_t fscalar = 1, tscalar = 1;
  std::int32_t fcounts = 1, tcounts = 1;  // counts per force and per torque unit
  std::int32_t frated = 0, trated = 0;    // rated loads, whole units
  std::int32_t btemp = 0, gtemp = 0;      // thermistor reference of bias and gain
  std::array<std::int32_t, 6> biasValue{}, biasSlope{}, gainValue{}, gainSlope{};
  std::string serial;                   // transducer serial ("DN"), at most 16 characters
  std::string partType;                 // "DU"
  std::int32_t validAxes = 0x3F;        // "DV"
  std::array<double, 6> analogRange{};  // "dp": full-scale of each analog output
};

struct ToolFrame {
  bool defined = false;
  std::string name;
  std::array<std::int16_t, 6> transform{};  // translations (1/100 of counts ratio), rotations x10
  FrameCalibration calibration;
  std::array<std::uint8_t, kCalInfoSize> calInfo{};  // as the memory editor shows it
};

struct MonitorCondition {
  int axis = 0;            // 0..5: FX..TZ
  bool above = true;       // fires while the value is above (or below) the limit
  std::int32_t limit = 0;  // counts
  std::string text;        // as given, for the report
};

// What "RS" saves and "RL" and a restart load.
struct ControllerMemory {
  bool lineFeeds = true;
  bool analogOutput = false;
  std::int32_t fastLevel = 0;
  bool tempComp = false;
  bool collectPeaks = false;
  bool monitoring = false;
  std::int32_t sampleFrequency = 100;
  std::int32_t averaging = 0;
  std::int32_t filterClock = 2;
  std::array<std::string, 10> zipMacros;  // macro 0 is the start-up buffer
  std::array<ToolFrame, kFrameCount> frames;
  std::int32_t activeFrame = 0;
  std::int32_t gaugeCount = 6;
  std::array<std::int32_t, kGaugeChannels> gaugeBias{};
  std::vector<MonitorCondition> conditions;
  bool matrix16 = false;  // a 16-bit matrix is loaded: the banner says "Loaded:"
  bool nvramCorrupt = false;
};

// The controller's whole state, readable by tests and tools.
struct ControllerState {
  ControllerMemory run;        // run-time memory
  ControllerMemory permanent;  // non-volatile memory
  // Data format: not saved, back to ASCII, type R, no checksum and six axes at every restart.
  bool binary = false;
  int dataType = 2;  // 0 = H, 1 = D, 2 = R
  bool checksum = false;
  std::uint8_t axisMask = 0x3F;
  bool diagnosticOutput = false;  // "dgo, 0": records carry raw gauge channels
  bool unlocked = false;
  bool streaming = false;
  std::uint64_t recordsStreamed = 0;  // records the streams have sent since power-on
  bool bootLoader = false;  // microcode corrupt: only the boot loader answers
  // The microcode's flash memory: the 4096-byte blocks "FW" wrote since the last erase, by base
  // address. Blocks not written read back as FF.
  std::map<std::uint32_t, std::array<std::uint8_t, 4096>> flash;
  std::vector<std::array<std::int32_t, 6>> biases;  // "SB" pushes, "SU" pops, "SZ" clears
  std::array<std::int32_t, 6> peakMin{}, peakMax{};
  bool peaksValid = false;
};

}  // namespace brellix::sim
