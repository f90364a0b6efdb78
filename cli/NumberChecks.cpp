// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "NumberChecks.h"

#include <charconv>
#include <cmath>

#include "Files.h"
#include "Output.h"

namespace brellix::cli {
namespace {

// Supplies the checks CLI11 runs on option values, and rewrites its messages to show the option as
// it was typed. Each factory returns a validator whose lambda holds its limits and wording by
// value, so it stays usable after the factory has returned. The lambda gives back an empty string
// to accept the text and a message to refuse it; the text itself is left unchanged. The number
// checks share ReadWhole, the path checks share ExistingPath. AsTyped comes in after a failed
// parse and relies on CollectNames for the spellings to look for.
std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// The whole text as a number of type T, or nothing.
template <class T>
bool ReadWhole(const std::string& text, T& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  // from_chars stops at the first character it cannot use, so reaching the end is what refuses
  // "1.5" as an integer: it reads 1 and stops at the point. A number too large for T fails through
  // ec.
  return !text.empty() && ec == std::errc() && end == last;
}

// Gathers every spelling, dashes included, of the options that go by `name`, here and in all
// nested commands, whether they were parsed or not. Commands that share an option name all add
// theirs, so duplicates can occur.
void CollectNames(const CLI::App& app, const std::string& name, std::vector<std::string>& names) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_name() != name) continue;
    for (const std::string& s : option->get_snames()) names.push_back("-" + s);
    for (const std::string& l : option->get_lnames()) names.push_back("--" + l);
  }
  for (const CLI::App* sub : app.get_subcommands({})) CollectNames(*sub, name, names);
}

}  // namespace

CLI::Validator WholeNumber(std::int64_t min, std::int64_t max) {
  std::string range = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  return CLI::Validator(
      [min, max, range](std::string& text) {
        std::int64_t value = 0;
        if (ReadWhole(text, value) && value >= min && value <= max) return std::string();
        return Quoted(text) + " is not " + range;
      },
      std::to_string(min) + ".." + std::to_string(max));
}

CLI::Validator Seconds(double min, double max) {
  std::string range = "a number of seconds from " + Shortest(min) + " to " + Shortest(max);
  return CLI::Validator(
      [min, max, range](std::string& text) {
        double value = 0.0;
        if (ReadWhole(text, value) && std::isfinite(value) && value >= min && value <= max) {
          return std::string();
        }
        return Quoted(text) + " is not " + range;
      },
      Shortest(min) + ".." + Shortest(max));
}

CLI::Validator PositiveNumber(const std::string& what) {
  return CLI::Validator(
      [what](std::string& text) {
        double value = 0.0;
        // from_chars reads "inf" as a number, and it is above zero, so isfinite is what refuses it
        // here.
        if (ReadWhole(text, value) && std::isfinite(value) && value > 0) return std::string();
        return Quoted(text) + " is not " + what;
      },
      "POSITIVE");
}

CLI::Validator FiniteNumber(const std::string& what) {
  return CLI::Validator(
      [what](std::string& text) {
        double value = 0.0;
        if (ReadWhole(text, value) && std::isfinite(value)) return std::string();
        return Quoted(text) + " is not " + what;
      },
      "NUMBER");
}

CLI::Validator NotEmpty(const std::string& what) {
  return CLI::Validator(
      [what](std::string& text) { return text.empty() ? "needs " + what : std::string(); }, "");
}

namespace {

// A path that exists and is of the kind `wanted`; `noun` names that kind in CLI11's words.
CLI::Validator ExistingPath(PathKind wanted, const std::string& noun, const std::string& other,
                            const std::string& valueName) {
  return CLI::Validator(
      [=](std::string& path) {
        const PathKind kind = KindOfPath(path);
        // Tested before the kind, since a missing path would otherwise be reported as being the
        // other kind.
        if (kind == PathKind::kMissing) return noun + " does not exist: " + path;
        if (kind != wanted) return noun + " is actually a " + other + ": " + path;
        return std::string();
      },
      valueName);
}

}  // namespace

CLI::Validator ExistingFile() {
  return ExistingPath(PathKind::kFile, "File", "directory", "FILE");
}

CLI::Validator ExistingFolder() {
  return ExistingPath(PathKind::kFolder, "Directory", "file", "DIR");
}

std::string AsTyped(const std::string& message, const CLI::App& app,
                    const std::vector<std::string>& args) {
  std::size_t colon = message.find(": ");
  // Only a message that starts with an option and a colon can be rewritten; others pass through
  // unchanged.
  if (colon == std::string::npos || message.compare(0, 1, "-") != 0) return message;
  std::string name = message.substr(0, colon);
  std::vector<std::string> names;
  CollectNames(app, name, names);
  std::string typed;
  for (const std::string& arg : args) {
    // What follows a bare -- is positional, even if it looks like an option.
    if (arg == "--") break;
    for (const std::string& candidate : names) {
      // A long name needs the "=", so that --counter=5 does not match --count; a short one matches
      // as a prefix, so -n5 matches -n.
      bool isLong = candidate.compare(0, 2, "--") == 0;
      // -n5 and --count=5 carry their value in the same argument.
      bool match = arg == candidate ||
                   (isLong ? arg.compare(0, candidate.size() + 1, candidate + "=") == 0
                           : arg.compare(0, 1, "-") == 0 && arg.compare(0, 2, "--") != 0 &&
                                 arg.compare(0, candidate.size(), candidate) == 0);
      // The search goes on after a match, so the last spelling in the arguments wins.
      if (match) typed = candidate;
    }
  }
  if (typed.empty() || typed == name) return message;
  // The tail keeps its colon: "--count: 'abc' is not..." becomes "-n: 'abc' is not...".
  return typed + message.substr(colon);
}

}  // namespace brellix::cli
