// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "CalFileWriter.h"

#include <string>
#include <string_view>

#include "AutomationDate.h"
#include "FileReplace.h"
#include "NumberText.h"
#include "automation/Error.h"

namespace calvex {

namespace {

// Turns a calibration model into the text of a calibration file and saves it. FormatCalFile passes
// one line buffer through four builders in file order, and Save hands the finished text to
// ReplaceFile. The reader in CalFileReader.cpp finds its values by section keywords, single
// punctuation marks and position, so a change of layout here must be matched there.
constexpr char kAck = 6;

std::string I(int value) {
  return std::to_string(value);
}
std::string F(double value, std::int16_t width, std::int16_t decimals) {
  return FormatFixed(value, width, decimals);
}

class Lines {
 public:
  void Add(std::string_view line) {
    text += line;
    text += "\r\n";
  }
  // Moves the text out, so it is called once, after the last Add.
  std::string Take() { return std::move(text); }

 private:
  std::string text;
};

void AddHeader(Lines& out, const CalvexWriterInterface& w) {
  // Fails for a date outside the calendar before any line is added. The seconds are not written,
  // so a loaded file gives back the time to the minute.
  const CalendarTime time = SplitAutomationDate(w.Time());
  out.Add(w.PartType() + ", Time:" + I(time.hour) + ":" + I(time.minute) + ", " + I(time.month) +
          "/" + I(time.day) + "/" + I(time.year) + ", Serial #:" + w.SerialNumber());
  // The reader steps through this line by the r of "per", the equals signs, the C of the second
  // "Counts" and the S of "Software".
  out.Add("Counts per " + w.ForceUnits() + " = " + F(w.CountsPerForce(), 5, 1) + "  Counts per " +
          w.TorqueUnits() + " = " + F(w.CountsPerTorque(), 5, 1) +
          " Software Ver.= " + F(w.SoftwareVersion(), 4, 2));
  out.Add("MaxForce(" + w.ForceUnits() + ") = " + F(w.MaxForce(), 7, 1) + " MaxTorque(" +
          w.TorqueUnits() + ") = " + F(w.MaxTorque(), 7, 1) +
          " Distance = " + F(w.Distance(), 5, 3) + " " + w.DistanceUnits());
  // An equals sign on this line tells the reader that the tool frame is present; without one it
  // assumes frame 0 and 6 gages.
  out.Add("Tool Frame = " + I(w.ToolFrame()) + "  # of gages = " + I(w.NumGages()));
  out.Add("");
  // The reader drops just one space after the colon, so leading blanks of the description survive.
  out.Add("Tool #  " + I(w.ToolNumber()) + " : " + w.Description());
  out.Add(Spaces(22) + "Length 1" + Spaces(5) + "Length 2" + Spaces(5) + "Length 3");
  out.Add(Spaces(11) + "Big Rod : " + F(w.BigRodLength(0), 7, 4) + Spaces(6) +
          F(w.BigRodLength(1), 7, 4) + Spaces(6) + F(w.BigRodLength(2), 7, 4));
  out.Add(Spaces(9) + "Small Rod : " + F(w.SmallRodLength(0), 7, 4) + Spaces(6) +
          F(w.SmallRodLength(1), 7, 4));
}

void AddLoadsAndVectors(Lines& out, const CalvexWriterInterface& w) {
  out.Add("");
  out.Add("");
  out.Add("");
  out.Add("Calibration and verification loads in " + w.ForceUnits());
  // The reader ignores these names and assigns the ten loads by the order of their equals signs,
  // so both lines must keep the order of its kLoads table.
  out.Add("CalLow=" + F(w.CalLow(), 8, 4) + ", CalMid=" + F(w.CalMid(), 8, 4) +
          ", CalHigh=" + F(w.CalHigh(), 8, 4) + ", CalFZLow=" + F(w.CalFZLow(), 8, 4) +
          ", CalFZHigh=" + F(w.CalFZHigh(), 8, 4));
  out.Add("VerLow=" + F(w.VerLow(), 8, 4) + ", VerMid=" + F(w.VerMid(), 8, 4) +
          ", VerHigh=" + F(w.VerHigh(), 8, 4) + ", VerFZLow=" + F(w.VerFZLow(), 8, 4) +
          ", VerFZHigh=" + F(w.VerFZHigh(), 8, 4));
  out.Add("");

  std::string unbiased = "UnbiasedVector = " + F(w.UnbiasedVector(0), 5, 0);
  for (std::int16_t i = 1; i < 8; ++i) {
    // A value that fills its whole column would run into the one before it and could not be
    // read back; it gets the one space that separates the others.
    std::string value = F(w.UnbiasedVector(i), 6, 0);
    // For example, -12345 takes all six places and is written as " -12345".
    if (value.front() != ' ') value.insert(value.begin(), ' ');
    unbiased += value;
  }
  out.Add(unbiased);
  out.Add("");

  out.Add("BiasVectorString>");
  // Entries are index:value pairs with exactly one space between them: after the sixth value the
  // reader expects the very next character to be the 6 of "6:", and otherwise stops at six values.
  std::string bias = std::string(1, kAck) + "0:" + I(w.BiasVectorString(0));
  for (std::int16_t i = 1; i < 8; ++i) bias += " " + I(i) + ":" + I(w.BiasVectorString(i));
  out.Add(bias + " ");
  out.Add(std::string(1, kAck));
  out.Add("");
}

void AddMatrixAndCompensation(Lines& out, const CalvexWriterInterface& w) {
  // When this line is left out, a later Load keeps the 0 that ResetValues sets.
  if (w.WriteADCCountGain()) {
    out.Add("ADC/DAC Countgain =" + F(w.CountGain(), 11, 6));
    out.Add("");
  }
  out.Add(Spaces(22) + "Calibration Matrix");
  out.Add(Spaces(22) + "----------- ------");
  // The reader skips to this sign before it takes the 48 entries, so the title and the rule under
  // it are never read as numbers.
  out.Add("$");
  for (std::int16_t row = 0; row < 6; ++row) {
    std::string line;
    // The space follows the last entry of a row too, because the reader counts an entry as whole
    // only when a blank ended it.
    for (std::int16_t col = 0; col < 8; ++col) line += F(w.CalibrationMatrix(row, col), 9, 6) + " ";
    out.Add(line);
  }
  if (w.WriteTempCompInfo()) {
    out.Add("");
    // The reader skips the rest of this line, then takes eight words in order: thermistor value,
    // gain slope and six bias slopes.
    out.Add("% Thermistor value at calibration, gain slope and bias slopes: ");
    out.Add(F(w.ThermistorValue(), 4, 0));
    std::string slopes = F(w.GainSlope(), 4, 0);
    for (std::int16_t i = 0; i < 6; ++i) slopes += " " + F(w.BiasSlope(i), 6, 0);
    out.Add(slopes + " ");
  }
}

void AddSettings(Lines& out, const CalvexWriterInterface& w) {
  out.Add("");
  out.Add("Gain Multiplier = " + F(w.GainMultiplier(), 0, 2));
  out.Add("");
  out.Add(std::string("HW Temp Comp = ") + (w.HWTempComp() ? "Yes" : "No"));
  out.Add("");
  out.Add("Default Resolution " + I(w.DefaultResolution()));
  out.Add("");
  std::string ranges = "Axis Ranges";
  for (std::int16_t axis = 0; axis < 6; ++axis) {
    // On loading, these ranges replace the ones the header derived from MaxForce and MaxTorque.
    // The reader goes by position and does not check the axis number.
    ranges += " " + I(axis) + ":" + FormatGeneral(w.AxisRange(axis));
  }
  out.Add(ranges);
  out.Add("");
}

}  // namespace

std::string FormatCalFile(const CalvexWriterInterface& writer) {
  Lines out;
  // The header has to come first, since it is read without a keyword search; the later sections
  // are found by their keywords.
  AddHeader(out, writer);
  AddLoadsAndVectors(out, writer);
  AddMatrixAndCompensation(out, writer);
  AddSettings(out, writer);
  return out.Take();
}

void CalvexWriterImpl::Save(const std::string& fileName) const {
  // The text is complete before any file is touched, so a value that cannot be written
  // fails the Save without leaving anything behind.
  const std::string text = FormatCalFile(*this);
  try {
    ReplaceFile(fileName, text);
  } catch (const automation::Error& e) {
    // Adds the file name to a failed replacement; errors from formatting arise before the try and
    // pass without it.
    throw e.WithDetail(fileName);
  }
}

}  // namespace calvex
