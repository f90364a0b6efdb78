// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Json.h"
#include "automation/Error.h"

namespace brellix::cli {

// Data goes to standard output, everything about the run to standard error. Output that cannot
// be written ends the command with error 57 and the system's reason, except for a reader that
// closed its pipe: then the command ends quietly (see OutputOpen).

// A value as indented JSON on standard output.
void PrintJson(const Json& value);
// A value as one line of JSON on standard output (records of a stream).
void PrintJsonLine(const Json& value);
// One line of text on standard output.
void PrintLine(const std::string& text);
// Text on standard output as it is.
void PrintText(const std::string& text);
// "label  value" lines, the values lined up.
void PrintFields(const std::vector<std::pair<std::string, std::string>>& fields);
// A message about the run on standard error, "brellix: " first.
void Note(const std::string& text);
// Text on standard error as it is.
void PrintError(const std::string& text);
// A calibration matrix under its heading: one line per axis FX..TZ, labelled, with the eight
// gauge columns right-aligned.
void PrintMatrix(const std::string& heading,
                 const std::function<std::string(std::int16_t row, std::int16_t col)>& entry);

// "error 0x800409AD: The Controller is Off or Not Responding"; the platform's run-time
// errors keep their small decimal numbers ("error 53: File not found"). The error's detail
// follows its description ("error 53: File not found: /data/FT1234.dat"). A controller's report
// is shown on one line, without its prompt.
std::string ErrorText(const automation::Error& error);

// False once standard output is gone (a reader that closed its end of a pipe).
bool OutputOpen();

// A number with a fixed count of decimals, "." always the point.
std::string Fixed(double value, int decimals);
// The shortest text that reads back as the same double.
std::string Shortest(double value);
// The decimals that show one count of a unit measured in `countsPerUnit` counts.
int DecimalsFor(double countsPerUnit);

}  // namespace brellix::cli
