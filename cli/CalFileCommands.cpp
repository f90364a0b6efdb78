// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// calfile show, calfile copy: calibration files through Calvex.
#include <cmath>
#include <cstdio>
#include <memory>

#include "Commands.h"
#include "Output.h"
#include "calvex/CalvexWriter.h"

namespace brellix::cli {
namespace {

// An automation date (days since 30 December 1899, the fraction the time of day) as
// "YYYY-MM-DD HH:MM"; the files keep minutes.
std::string DateText(double date) {
  // NaN, infinity and anything beyond three million days either way come back as a plain number,
  // because converting such a value to long further down could be undefined.
  if (!std::isfinite(date) || std::fabs(date) > 3.0e6) return Shortest(date);
  // Before the epoch the day counts back while the time of day still counts forward.
  double dayPart = std::trunc(date);
  // The fraction is taken without its sign. For example -1.25 splits into day -1 and 0.25, which
  // prints as 1899-12-29 06:00.
  double timePart = std::fabs(date - dayPart);
  // Rounds to the nearest minute, so 0.5 gives 720. The result can reach a full 1440, as 0.9999
  // does (1439.856), and that would print as hour 24 if it were left alone.
  long minutes = std::lround(timePart * 24 * 60);
  if (minutes >= 24 * 60) {
    minutes -= 24 * 60;
    dayPart += date < 0 ? -1 : 1;
  }
  // Days since 1970-01-01, then the civil date of that day.
  long z = static_cast<long>(dayPart) - 25569 + 719468;
  // z counts days from 1 March of year 0, which puts the leap day at the end of a counted year. An
  // era is 400 years, or 146097 days. Division truncates towards zero, so a negative z is shifted
  // first to round down. Date 25569 gives z 719468, era 4 and day 135080 of that era.
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  // Takes the leap days out before dividing by 365, which leaves a year of the era from 0 to 399.
  // Day 135080 gives (135080 - 92 + 3) / 365 = 369, so y becomes 1969.
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long y = yoe + era * 400;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Five months from March on span 153 days, which turns the day of the year into a month where 0
  // is March. Day 306 gives month 10 and d = 306 - 306 + 1 = 1.
  long mp = (5 * doy + 2) / 153;
  long d = doy - (153 * mp + 2) / 5 + 1;
  // Months 10 and 11 are January and February. They close a year counted from March, so the civil
  // year is one higher: month 10 of 1969 becomes January 1970.
  long m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  char text[96];
  std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld %02ld:%02ld", y, m, d, minutes / 60,
                minutes % 60);
  return text;
}

// Builds a JSON array by calling get for the indexes 0 to count - 1. The index is narrowed to the
// 16-bit type the callers' lambdas take, so count must stay within its range.
template <class Get>
Json Vector(int count, Get get) {
  Json out = Json::MakeArray();
  for (int i = 0; i < count; ++i) out.Push(get(static_cast<std::int16_t>(i)));
  return out;
}

// The text counterpart of Vector: get must return text, and two spaces go between values but not
// after the last. A count of 0 gives an empty string.
template <class Get>
std::string VectorText(int count, Get get) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += "  ";
    out += get(static_cast<std::int16_t>(i));
  }
  return out;
}

int RunShow(Session& session, const std::string& path) {
  calvex::CalvexWriter f;
  f.Load(path);
  auto d = [](double v) { return Shortest(v); };
  auto i16 = [](std::int16_t v) { return std::to_string(v); };
  auto yes = [](bool v) { return std::string(v ? "yes" : "no"); };

  if (session.Json()) {
    Json o = Json::MakeObject();
    o.Set("part_type", f.PartType());
    o.Set("time", DateText(f.Time()));
    o.Set("serial_number", f.SerialNumber());
    o.Set("counts_per_force", f.CountsPerForce());
    o.Set("counts_per_torque", f.CountsPerTorque());
    o.Set("force_units", f.ForceUnits());
    o.Set("torque_units", f.TorqueUnits());
    o.Set("distance_units", f.DistanceUnits());
    o.Set("software_version", f.SoftwareVersion());
    o.Set("max_force", f.MaxForce());
    o.Set("max_torque", f.MaxTorque());
    o.Set("distance", f.Distance());
    o.Set("tool_frame", static_cast<int>(f.ToolFrame()));
    o.Set("num_gages", static_cast<int>(f.NumGages()));
    o.Set("tool_number", static_cast<int>(f.ToolNumber()));
    o.Set("description", f.Description());
    o.Set("cal_low", f.CalLow());
    o.Set("cal_mid", f.CalMid());
    o.Set("cal_high", f.CalHigh());
    o.Set("cal_fz_low", f.CalFZLow());
    o.Set("cal_fz_high", f.CalFZHigh());
    o.Set("ver_low", f.VerLow());
    o.Set("ver_mid", f.VerMid());
    o.Set("ver_high", f.VerHigh());
    o.Set("ver_fz_low", f.VerFZLow());
    o.Set("ver_fz_high", f.VerFZHigh());
    o.Set("count_gain", f.CountGain());
    o.Set("thermistor_value", static_cast<int>(f.ThermistorValue()));
    o.Set("gain_slope", static_cast<int>(f.GainSlope()));
    o.Set("gain_multiplier", f.GainMultiplier());
    o.Set("hw_temp_comp", f.HWTempComp());
    o.Set("default_resolution", static_cast<int>(f.DefaultResolution()));
    o.Set("write_adc_count_gain", f.WriteADCCountGain());
    o.Set("write_temp_comp_info", f.WriteTempCompInfo());
    o.Set("unbiased_vector",
          Vector(8, [&](std::int16_t k) { return Json(static_cast<int>(f.UnbiasedVector(k))); }));
    o.Set("bias_vector_string",
          Vector(8, [&](std::int16_t k) { return Json(static_cast<int>(f.BiasVectorString(k))); }));
    o.Set("big_rod_length", Vector(3, [&](std::int16_t k) { return Json(f.BigRodLength(k)); }));
    o.Set("small_rod_length", Vector(2, [&](std::int16_t k) { return Json(f.SmallRodLength(k)); }));
    Json matrix = Json::MakeArray();
    for (std::int16_t row = 0; row < 6; ++row) {
      matrix.Push(Vector(8, [&](std::int16_t col) { return Json(f.CalibrationMatrix(row, col)); }));
    }
    o.Set("calibration_matrix", std::move(matrix));
    o.Set("bias_slope",
          Vector(6, [&](std::int16_t k) { return Json(static_cast<int>(f.BiasSlope(k))); }));
    o.Set("axis_range", Vector(6, [&](std::int16_t k) { return Json(f.AxisRange(k)); }));
    o.Set("missing_values", f.MissingValues());
    PrintJson(o);
    return 0;
  }
  // A file cut short reads without an error, its missing values as 0: that is said first.
  if (!f.MissingValues().empty()) {
    Note(path + " is incomplete: it lacks " + f.MissingValues() +
         " (shown as 0); no download, verification or store takes it");
  }

  PrintFields({
      {"Part type", f.PartType()},
      {"Time", DateText(f.Time())},
      {"Serial number", f.SerialNumber()},
      {"Counts per force", d(f.CountsPerForce())},
      {"Counts per torque", d(f.CountsPerTorque())},
      {"Force units", f.ForceUnits()},
      {"Torque units", f.TorqueUnits()},
      {"Distance units", f.DistanceUnits()},
      {"Software version", d(f.SoftwareVersion())},
      {"Max force", d(f.MaxForce())},
      {"Max torque", d(f.MaxTorque())},
      {"Distance", d(f.Distance())},
      {"Tool frame", i16(f.ToolFrame())},
      {"Number of gages", i16(f.NumGages())},
      {"Tool number", i16(f.ToolNumber())},
      {"Description", f.Description()},
      {"Calibration loads", "low " + d(f.CalLow()) + ", mid " + d(f.CalMid()) + ", high " +
                                d(f.CalHigh()) + ", FZ low " + d(f.CalFZLow()) + ", FZ high " +
                                d(f.CalFZHigh())},
      {"Verification loads", "low " + d(f.VerLow()) + ", mid " + d(f.VerMid()) + ", high " +
                                 d(f.VerHigh()) + ", FZ low " + d(f.VerFZLow()) + ", FZ high " +
                                 d(f.VerFZHigh())},
      {"Count gain", d(f.CountGain())},
      {"Thermistor value", i16(f.ThermistorValue())},
      {"Gain slope", i16(f.GainSlope())},
      {"Gain multiplier", d(f.GainMultiplier())},
      {"HW temp comp", yes(f.HWTempComp())},
      {"Default resolution", i16(f.DefaultResolution())},
      {"Write ADC count gain", yes(f.WriteADCCountGain())},
      {"Write temp comp info", yes(f.WriteTempCompInfo())},
      {"Unbiased vector", VectorText(8, [&](std::int16_t k) { return i16(f.UnbiasedVector(k)); })},
      {"Bias vector", VectorText(8, [&](std::int16_t k) { return i16(f.BiasVectorString(k)); })},
      {"Big rod lengths", VectorText(3, [&](std::int16_t k) { return d(f.BigRodLength(k)); })},
      {"Small rod lengths", VectorText(2, [&](std::int16_t k) { return d(f.SmallRodLength(k)); })},
      {"Bias slopes", VectorText(6, [&](std::int16_t k) { return i16(f.BiasSlope(k)); })},
      {"Axis ranges", VectorText(6, [&](std::int16_t k) { return d(f.AxisRange(k)); })},
  });
  PrintMatrix("Calibration matrix (rows FX..TZ, columns gauges 0..7):",
              [&](std::int16_t row, std::int16_t col) { return d(f.CalibrationMatrix(row, col)); });
  return 0;
}

// The note comes after Save has returned, so a save that throws is not reported as written.
int RunCopy(const std::string& in, const std::string& out) {
  calvex::CalvexWriter f;
  f.Load(in);
  f.Save(out);
  Note("wrote " + out);
  return 0;
}

}  // namespace

// Parsing does no file work: each callback stores an action in cli, and that action does the work
// once it is called with a session.
void AddCalFileCommands(CLI::App& app, Cli& cli) {
  CLI::App* calfile = app.add_subcommand("calfile", "Calibration files (.dat): show, copy");
  // Exactly one of the subcommands has to be named; a bare `calfile` is a usage error.
  calfile->require_subcommand(1);

  // The parser keeps a reference to this string and fills it after this function has returned. The
  // callback's copy of the shared pointer keeps the string alive until then, and the action takes
  // a copy of its own.
  auto showPath = std::make_shared<std::string>();
  CLI::App* show = calfile->add_subcommand("show", "Show every value of a calibration file");
  show->add_option("FILE", *showPath, "The calibration file")->required();
  // cli is captured by reference, so it has to outlive the parsing.
  show->callback([&cli, showPath] {
    cli.action = [showPath](Session& session) { return RunShow(session, *showPath); };
  });

  // Holds IN as first and OUT as second, shared with the callback for the same reason as showPath.
  auto paths = std::make_shared<std::pair<std::string, std::string>>();
  CLI::App* copy = calfile->add_subcommand(
      "copy",
      "Load IN and save it as OUT: writes the file in the current format. OUT is "
      "replaced only once it is completely written");
  copy->add_option("IN", paths->first, "The calibration file to read")->required();
  copy->add_option("OUT", paths->second, "The file to write")->required();
  copy->callback([&cli, paths] {
    cli.action = [paths](Session&) { return RunCopy(paths->first, paths->second); };
  });
}

}  // namespace brellix::cli
