// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Turning the controller's counts into N and N-m, the node's settings and the status texts:
// tables of what the calibrations and parameters of the field hold.
#include <gtest/gtest.h>

#include <cmath>

#include "NodeSettings.h"
#include "RecordStatus.h"
#include "SiUnits.h"

namespace brellix::node {
namespace {

// Checks the conversions and the checking of parameters with tables of input and expected result.
// NewtonsPer and NewtonMetresPer return an empty optional for a unit they do not know, whereas
// CountScale::ToNewtons, CheckSettings and the parsers throw. The expected factors for pounds and
// ounces are all derived from this one constant, the newtons in a pound-force.
constexpr double kLbf = 4.4482216152605;

TEST(SiUnitsTest, ForceUnitsInNewtons) {
  const struct {
    const char* unit;
    double newtons;
  } cases[] = {{"N", 1.0},         {"kN", 1000.0},    {"mN", 1e-3},          {"lbf", kLbf},
               {"LBF", kLbf},      {"lb", kLbf},      {"klbf", 1000 * kLbf}, {"kgf", 9.80665},
               {"gf", 9.80665e-3}, {"ozf", kLbf / 16}};
  for (const auto& c : cases) {
    // Stops the test here when the unit is unknown, because the next line dereferences the
    // optional.
    ASSERT_TRUE(NewtonsPer(c.unit).has_value()) << c.unit;
    EXPECT_DOUBLE_EQ(*NewtonsPer(c.unit), c.newtons) << c.unit;
  }
}

TEST(SiUnitsTest, TorqueUnitsInNewtonMetres) {
  const struct {
    const char* unit;
    // The factor is the force factor times the length in metres: lbf-in is 4.4482216152605 *
    // 0.0254, about 0.11298. The length may also come first, as in "in-lb".
    double newtonMetres;
  } cases[] = {{"N-m", 1.0},
               {"Nm", 1.0},
               {"N.m", 1.0},
               {"N\xC2\xB7m", 1.0},
               {"N*m", 1.0},
               {"N-mm", 1e-3},
               {"Nmm", 1e-3},
               {"kN-m", 1000.0},
               {"lbf-in", kLbf * 0.0254},
               {"in-lb", kLbf * 0.0254},
               {"lbf-ft", kLbf * 0.3048},
               {"kgf-cm", 9.80665e-2},
               {"ozf-in", kLbf / 16 * 0.0254}};
  for (const auto& c : cases) {
    ASSERT_TRUE(NewtonMetresPer(c.unit).has_value()) << c.unit;
    EXPECT_DOUBLE_EQ(*NewtonMetresPer(c.unit), c.newtonMetres) << c.unit;
  }
}

// A unit that is not known exactly is never guessed at: "MN" is not "mN", a mass is no force,
// and a torque needs a length.
TEST(SiUnitsTest, UnknownUnitsAreRefused) {
  // "LBF" is accepted above, but letter case cannot be ignored in general: reading "MN" as "mN"
  // would be wrong by a factor of 1e9.
  for (const char* unit : {"", "MN", "n", "kg", "g", "newton", "N-m"}) {
    EXPECT_FALSE(NewtonsPer(unit).has_value()) << unit;
  }
  // These fail in different ways: one side is missing ("N-", "-m"), something is left over
  // ("N-m-x", "Nmx"), or a mass stands where the force or the length belongs ("kg-cm", "N-kg").
  for (const char* unit : {"", "N", "m", "N-", "-m", "N-m-x", "kg-cm", "N-kg", "Nmx", "lbf"}) {
    EXPECT_FALSE(NewtonMetresPer(unit).has_value()) << unit;
  }
}

TEST(SiUnitsTest, ScaleToNewtonsFromACalibration) {
  // The simulated controller's factory calibration, and the same transducer in lbf and lbf-in.
  const CountScale si = CountScale::ToNewtons(40, 1000, "N", "N-m");
  // The scale is units per count, the inverse of the calibration: 400 counts / 40 counts per N =
  // 10 N, and 125 / 1000 = 0.125 N-m.
  EXPECT_DOUBLE_EQ(si.force * 400, 10.0);
  EXPECT_DOUBLE_EQ(si.torque * 125, 0.125);
  // A pound-force is more than a newton, so it takes more counts: 40 * 4.448 is about 177.9 counts
  // per lbf. The same counts must then give the same newtons, apart from the rounding the
  // tolerance below allows.
  const CountScale imperial =
      CountScale::ToNewtons(40 * kLbf, 1000 * kLbf * 0.0254, "lbf", "lbf-in");
  EXPECT_NEAR(imperial.force * 400, 10.0, 1e-12);
  EXPECT_NEAR(imperial.torque * 125, 0.125, 1e-12);
  EXPECT_EQ(CountScale::Counts().force, 1.0);
}

TEST(SiUnitsTest, ACalibrationThatCannotBeConvertedIsRefused) {
  const struct {
    // NAN has its own row because it compares false with everything, so a check written as "<= 0"
    // would let it through.
    double perForce, perTorque;
    const char* forceUnit;
    const char* torqueUnit;
    const char* said;
  } cases[] = {{0, 1000, "N", "N-m", "no counts per unit"},
               {40, -1, "N", "N-m", "no counts per unit"},
               {NAN, 1000, "N", "N-m", "no counts per unit"},
               {40, 1000, "kg", "N-m", "force unit \"kg\""},
               {40, 1000, "N", "N", "torque unit \"N\""}};
  for (const auto& c : cases) {
    try {
      CountScale::ToNewtons(c.perForce, c.perTorque, c.forceUnit, c.torqueUnit);
      // Reached only when nothing was thrown; it records the failure and lets the remaining rows
      // run.
      ADD_FAILURE() << c.said;
    } catch (const UnitError& e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
    }
  }
}

TEST(NodeSettingsTest, SettingsThatCannotWorkNameTheirParameter) {
  const struct {
    void (*change)(NodeSettings&);
    const char* parameter;
  } cases[] = {
      {[](NodeSettings& s) { s.port.clear(); }, "~port"},
      {[](NodeSettings& s) { s.sampleFrequency = -1; }, "~rate"},
      {[](NodeSettings& s) { s.sampleFrequency = 40000; }, "~rate"},
      {[](NodeSettings& s) { s.toolFrame = -2; }, "~tool_frame"},
      {[](NodeSettings& s) { s.reconnectSeconds = 0; }, "~reconnect_interval"},
      {[](NodeSettings& s) { s.reconnectSeconds = NAN; }, "~reconnect_interval"},
      {[](NodeSettings& s) { s.frameId.clear(); }, "~frame_id"},
  };
  for (const auto& c : cases) {
    NodeSettings settings;
    settings.port = "sim:";
    // Shows that the settings pass with only a port filled in, so the error below comes from the
    // row's single change. A throw here is outside the try and fails the test.
    CheckSettings(settings);
    c.change(settings);
    try {
      CheckSettings(settings);
      ADD_FAILURE() << c.parameter;
    } catch (const SettingError& e) {
      // Searching from position 0 matches only at the start, so the message has to begin with the
      // parameter's name.
      EXPECT_EQ(std::string(e.what()).rfind(c.parameter, 0), 0u) << e.what();
    }
  }
}

TEST(NodeSettingsTest, NamesOfUnitsAndFormats) {
  EXPECT_EQ(ParseOutputUnits("calibrated"), OutputUnits::kNewtons);
  EXPECT_EQ(ParseOutputUnits("counts"), OutputUnits::kCounts);
  EXPECT_EQ(ParseRecordFormat("binary"), RecordFormat::kBinary);
  EXPECT_EQ(ParseRecordFormat("ascii"), RecordFormat::kAscii);
  EXPECT_THROW(ParseOutputUnits("N"), SettingError);
  // Names are matched with their case, so "Binary" is not "binary".
  EXPECT_THROW(ParseRecordFormat("Binary"), SettingError);
  for (OutputUnits u : {OutputUnits::kNewtons, OutputUnits::kCounts}) {
    // Name and the parser have to change together, or a printed name could no longer be read back.
    EXPECT_EQ(ParseOutputUnits(Name(u)), u);
  }
  for (RecordFormat f : {RecordFormat::kBinary, RecordFormat::kAscii}) {
    EXPECT_EQ(ParseRecordFormat(Name(f)), f);
  }
}

TEST(RecordStatusTest, EveryBitIsSaid) {
  EXPECT_EQ(StatusMessage(0), "");
  EXPECT_EQ(StatusMessage(1),
            "status 1: a reading is beyond what its record field holds, so it is clipped");
  EXPECT_EQ(StatusMessage(2), "status 2: a monitor condition of the controller is met");
  // 3 is 1 + 2, so both sentences appear, lowest bit first, joined by a semicolon.
  EXPECT_EQ(StatusMessage(3),
            "status 3: a reading is beyond what its record field holds, so it "
            "is clipped; a monitor condition of the controller is met");
  // 0x41 is 64 + 1: the status is printed in decimal as 65, bit 1 gets its sentence, and the bit
  // without one is reported in hex as 0x40 rather than left out.
  EXPECT_EQ(StatusMessage(0x41),
            "status 65: a reading is beyond what its record field holds, "
            "so it is clipped; status bits 0x40 are set");
}

}  // namespace
}  // namespace brellix::node
