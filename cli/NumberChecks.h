// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace brellix::cli {

// Checks of the number options, run while the command line parses, so that a wrong number is a
// usage error before any port opens. Each check reads the text the way the option's value is
// used, and names its range in plain digits.

// A whole number from `min` to `max`: "abc", "1.5" and numbers past the range are refused.
CLI::Validator WholeNumber(std::int64_t min, std::int64_t max);
// A number of seconds from `min` to `max`: "nan", "inf" and numbers past the range are refused.
CLI::Validator Seconds(double min, double max);
// A finite number above zero (a scale, a duration without an upper limit).
CLI::Validator PositiveNumber(const std::string& what);
// Any finite number (a distance, an angle): "nan", "inf" and "1e999" are refused.
CLI::Validator FiniteNumber(const std::string& what);
// Text that is not empty (a file name).
CLI::Validator NotEmpty(const std::string& what);
// A file that exists and is no folder; its name in UTF-8 on every system.
CLI::Validator ExistingFile();
// A folder that exists; its name in UTF-8 on every system.
CLI::Validator ExistingFolder();

// CLI11 names an option in its messages by its first long name; a person who typed `-n abc`
// reads `-n`. Puts the name the option was given by in `args` into the message instead.
std::string AsTyped(const std::string& message, const CLI::App& app,
                    const std::vector<std::string>& args);

}  // namespace brellix::cli
