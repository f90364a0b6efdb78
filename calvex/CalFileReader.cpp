// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "CalFileReader.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "AutomationDate.h"
#include "NumberText.h"
#include "SectionSearch.h"
#include "TextScanning.h"
#include "automation/Error.h"

namespace calvex {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr ReadFlags kSkip{.skipBlanks = true};
constexpr ReadFlags kNumbers{.numbersOnly = true};

// Only ASCII letters are folded, so the result does not depend on the locale.
char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
  const auto same = [](char a, char b) { return LowerAscii(a) == LowerAscii(b); };
  return std::search(text.begin(), text.end(), word.begin(), word.end(), same) != text.end();
}

// A value is located by the character that ends the label before it and the one that ends the
// value itself. The order of the reads is therefore the layout of the file, and a read added or
// left out would shift the values after it.
void ReadHeader(CalvexWriterInterface& writer, TextInput& input) {
  writer.PartType(ReadUntil(input, ','));
  ReadUntil(input, ':');

  // The time stands before the date and the month before the day: "14:05,3/27/12," is 27 March
  // 2012, 14:05, with the two-digit year completed by MakeAutomationDate.
  const std::int16_t hour = StrictInteger(ReadUntil(input, ':', kNumbers));
  const std::int16_t minute = StrictInteger(ReadUntil(input, ',', kNumbers));
  const std::int16_t month = StrictInteger(ReadUntil(input, '/', kNumbers));
  const std::int16_t day = StrictInteger(ReadUntil(input, '/', kNumbers));
  const std::int16_t year = StrictInteger(ReadUntil(input, ',', kNumbers));
  const auto time = MakeAutomationDate(year, month, day, hour, minute);
  // Numbers that read but form no date fail here; Load then reports that the file is not a
  // calibration file, as its header was not finished.
  if (!time) throw automation::RuntimeError(automation::runtime::kTypeMismatch);
  writer.Time(*time);

  ReadUntil(input, ':');
  writer.SerialNumber(ReadUntil(input, kCarriageReturn, kSkip));

  ReadUntil(input, 'r');
  writer.ForceUnits(ReadUntil(input, '=', kSkip));
  writer.CountsPerForce(LenientNumber(ReadUntil(input, 'C', kNumbers)));

  ReadUntil(input, 'r');
  const std::string torqueUnits = ReadUntil(input, '=', kSkip);
  writer.TorqueUnits(torqueUnits);
  // The distance unit is what follows the first dash of the torque unit: "lbf-in" gives "in".
  // Without a dash the whole text is used.
  const std::size_t dash = torqueUnits.find('-');
  writer.DistanceUnits(dash == std::string::npos ? torqueUnits : torqueUnits.substr(dash + 1));
  writer.CountsPerTorque(LenientNumber(ReadUntil(input, 'S', kNumbers)));

  ReadUntil(input, '.');
  writer.SoftwareVersion(LenientNumber(ReadUntil(input, kCarriageReturn, kNumbers)));

  ReadUntil(input, '=');
  writer.MaxForce(LenientNumber(ReadUntil(input, 'M', kNumbers)));
  // The maximum force serves as the range of axes 0 to 2, and the maximum torque below as that of
  // axes 3 to 5. An "Axis Ranges" section later in the file replaces these values.
  for (std::int16_t axis = 0; axis < 3; ++axis) writer.AxisRange(axis, writer.MaxForce());

  ReadUntil(input, '=');
  writer.MaxTorque(LenientNumber(ReadUntil(input, 'D', kNumbers)));
  for (std::int16_t axis = 3; axis < 6; ++axis) writer.AxisRange(axis, writer.MaxTorque());

  // The distance unit at the end of the line is not kept.
  ReadUntil(input, '=');
  writer.Distance(LenientNumber(ReadUntil(input, kCarriageReturn, kNumbers)));

  // Older files have an empty line where the tool frame line stands.
  if (FindOnLine(input, "=")) {
    writer.ToolFrame(StrictInteger(ReadUntil(input, '=', kNumbers)));
    writer.NumGages(StrictInteger(ReadUntil(input, kCarriageReturn, kNumbers)));
  } else {
    writer.ToolFrame(0);
    writer.NumGages(6);
  }

  ReadUntil(input, '#');
  writer.ToolNumber(StrictInteger(ReadUntil(input, ':', kNumbers)));
  // The one space after the colon is the layout's; anything else belongs to the description.
  const char first = input.Read();
  std::string description = ReadUntil(input, kCarriageReturn);
  if (first != ' ') description.insert(description.begin(), first);
  writer.Description(description);

  // Past the column titles to the colon of "Big Rod : "; the numbers-only read of the third
  // length drops the "Small Rod" text up to the next colon.
  ReadUntil(input, ':');
  writer.BigRodLength(0, LenientNumber(ReadToken(input)));
  writer.BigRodLength(1, LenientNumber(ReadToken(input)));
  writer.BigRodLength(2, LenientNumber(ReadUntil(input, ':', kNumbers)));
  writer.SmallRodLength(0, LenientNumber(ReadToken(input)));
  writer.SmallRodLength(1, LenientNumber(ReadUntil(input, kCarriageReturn, kNumbers)));
}

void ReadLoads(CalvexWriterInterface& writer, TextInput& input) {
  using Setter = void (CalvexWriterInterface::*)(double);
  // The setters stand in the order of the values in the file, each of which follows an '='.
  // Reordering the table would store loads under the wrong name.
  static constexpr Setter kLoads[] = {
      &CalvexWriterInterface::CalLow,    &CalvexWriterInterface::CalMid,
      &CalvexWriterInterface::CalHigh,   &CalvexWriterInterface::CalFZLow,
      &CalvexWriterInterface::CalFZHigh, &CalvexWriterInterface::VerLow,
      &CalvexWriterInterface::VerMid,    &CalvexWriterInterface::VerHigh,
      &CalvexWriterInterface::VerFZLow,  &CalvexWriterInterface::VerFZHigh,
  };
  for (Setter load : kLoads) {
    ReadUntil(input, '=');
    (writer.*load)(LenientNumber(ReadToken(input)));
  }
}

void ReadBiasVector(CalvexWriterInterface& writer, TextInput& input) {
  // A line without a value 0 among its first few characters holds no vector.
  const std::string start = ReadUntil(input, ':', ReadFlags{.limit = 5});
  if (start.find('0') == std::string::npos) return;
  for (std::int16_t i = 0; i < 6; ++i) {
    // The read of the start has already passed the first label and its colon, so only the later
    // values need a skip to the next colon.
    if (i > 0) ReadUntil(input, ':');
    writer.BiasVectorString(i, StrictInteger(ReadToken(input)));
  }
  // Older files stop after six values; the character after the sixth is consumed either way.
  if (input.Read() != '6') return;
  for (std::int16_t i = 6; i < 8; ++i) {
    ReadUntil(input, ':');
    writer.BiasVectorString(i, StrictInteger(ReadToken(input)));
  }
}

// The words of the sections after the matrix, which the end of a file cut short may cut: a word
// that the end of the file ends, instead of a blank, is noted as cut.
class SectionWords {
 public:
  SectionWords(TextInput& input, int section, LoadFindings& findings)
      : input_(input), section_(section), findings_(findings) {}
  std::string Next() {
    std::string word;
    if (!ReadToken(input_, word) && !word.empty()) {
      findings_.cutSection = std::string(kSectionKeywords[static_cast<std::size_t>(section_)]);
    }
    return word;
  }

 private:
  TextInput& input_;
  int section_;
  LoadFindings& findings_;
};

void ReadTemperatureCompensation(CalvexWriterInterface& writer, TextInput& input,
                                 SectionWords& words) {
  ReadUntil(input, kCarriageReturn);
  writer.ThermistorValue(RoundedInteger(ToDouble(words.Next())));
  writer.GainSlope(RoundedInteger(ToDouble(words.Next())));
  for (std::int16_t i = 0; i < 6; ++i) {
    writer.BiasSlope(i, RoundedInteger(ToDouble(words.Next())));
  }
}

void ReadMatrix(CalvexWriterInterface& writer, TextInput& input, LoadFindings& findings) {
  ReadUntil(input, '$');
  findings.matrixSection = true;
  findings.matrixEntries = 0;
  bool whole = true;
  std::string word;
  for (std::int16_t row = 0; row < 6; ++row) {
    for (std::int16_t col = 0; col < 8; ++col) {
      // An entry counts once it is a number that a blank ended: a file cut inside the matrix
      // reads its missing entries as 0, and its last entry may have lost digits.
      const bool ended = ReadToken(input, word);
      writer.CalibrationMatrix(row, col, LenientNumber(word));
      whole = whole && ended && IsDecimalNumber(word);
      if (whole) ++findings.matrixEntries;
    }
  }
}

void ReadSection(int section, CalvexWriterInterface& writer, TextInput& input,
                 LoadFindings& findings) {
  SectionWords words(input, section, findings);
  switch (section) {
    case 0:
      ReadLoads(writer, input);
      break;
    case 1:
      ReadUntil(input, '=');
      for (std::int16_t i = 0; i < 8; ++i) {
        writer.UnbiasedVector(i, StrictInteger(ReadToken(input)));
      }
      break;
    case 2:
      ReadBiasVector(writer, input);
      break;
    case 3:
      writer.CountGain(LenientNumber(ReadUntil(input, kCarriageReturn, kNumbers)));
      break;
    case 4:
      ReadMatrix(writer, input, findings);
      break;
    case 5:
      ReadTemperatureCompensation(writer, input, words);
      break;
    case 6:
      ReadUntil(input, '=');
      writer.GainMultiplier(LenientNumber(words.Next()));
      break;
    case 7:
      ReadUntil(input, '=');
      writer.HWTempComp(ContainsIgnoringCase(words.Next(), "Yes"));
      break;
    case 8:
      writer.DefaultResolution(StrictInteger(words.Next()));
      break;
    case 9:
      for (std::int16_t axis = 0; axis < 6; ++axis) {
        ReadUntil(input, ':');
        writer.AxisRange(axis, StrictNumber(words.Next()));
      }
      break;
    default:
      break;
  }
}

}  // namespace

int FindNextSection(TextInput& input) {
  // The search starts fresh on each call, so words read for an earlier section cannot complete a
  // keyword. Words are added one at a time because a keyword such as "Gain Multiplier" spans
  // several of them.
  SectionSearch search;
  std::string spare;
  for (;;) {
    const std::string_view word = ReadTokenInPlace(input, spare);
    // Words whose reading brought the file to its end are not looked at.
    if (input.AtEnd()) return -1;
    const int section = search.Add(word);
    if (section >= 0) return section;
  }
}

void ReadCalFile(CalvexWriterInterface& writer, TextInput& input, LoadFindings* findings) {
  LoadFindings unused;
  ReadHeader(writer, input);
  for (int section = FindNextSection(input); section >= 0; section = FindNextSection(input)) {
    ReadSection(section, writer, input, findings ? *findings : unused);
  }
}

void CalvexWriterImpl::Load(const std::string& calFileName) {
  ResetValues();
  // Until the file has been read, it lacks everything.
  missingValues = "every value: the file did not load";
  // The errors keep their run-time numbers and texts; the detail names the file and, for one
  // whose text does not read, says that it is no calibration file (or a damaged one).
  std::optional<TextInput> input;
  try {
    input.emplace(TextInput::OpenFile(calFileName));
  } catch (const automation::Error& e) {
    throw e.WithDetail(calFileName);
  }
  LoadFindings findings;
  bool headerRead = false;
  try {
    ReadHeader(*this, *input);
    headerRead = true;
    for (int section = FindNextSection(*input); section >= 0; section = FindNextSection(*input)) {
      ReadSection(section, *this, *input, findings);
    }
    missingValues = calvex::MissingValues(*this, findings);
  } catch (const automation::Error& e) {
    if (e.Number() == automation::runtime::kDeviceIoError) throw e.WithDetail(calFileName);
    throw e.WithDetail(calFileName + (headerRead
                                          ? " is a calibration file with a value that does not "
                                            "read: it may be damaged"
                                          : " is not a calibration file: its header does not "
                                            "read as one"));
  }
}

}  // namespace calvex
