// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "SettingTable.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "brellix/RecordFormat.h"

namespace brellix::settings {
namespace {

// The cast to unsigned char matters: tolower is undefined for a negative value, which a plain char
// outside ASCII may have.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Letter case is ignored for the comparison, but the error quotes the text as it was given.
bool ParseSwitch(const std::string& name, const std::string& text) {
  std::string v = Lower(text);
  if (v == "on" || v == "1" || v == "yes" || v == "true" || v == "enabled") return true;
  if (v == "off" || v == "0" || v == "no" || v == "false" || v == "disabled") return false;
  throw ValueError(name + " takes on or off, not '" + text + "'");
}

// The value is read into a long first, so that 40000 is seen to be out of range instead of being
// wrapped by the cast. from_chars skips no leading space and takes no plus sign, and the check of
// `end` refuses trailing text: "10x" stops at the x.
std::int16_t ParseInt16(const std::string& name, const std::string& text) {
  long value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || text.empty() ||
      value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    throw ValueError(name + " takes a whole number from -32768 to 32767, not '" + text + "'");
  }
  return static_cast<std::int16_t>(value);
}

// The position in this array is the axis order, and ParseAxes uses it as the index of its flags. A
// change here also needs kAxisList and the two 8s in ParseAxes to change.
const char* kAxisNames[] = {"FX", "FY", "FZ", "TX", "TY", "TZ", "FR", "TR"};
const char* kAxisList = "FX,FY,FZ,TX,TY,TZ,FR,TR";

// The axes named in `text`, split by commas or spaces (as the library takes them), in axis
// order; "none" for none at all. A name that is no axis is refused here: the library takes any
// text and would enable what it happens to contain.
std::string ParseAxes(const std::string& text) {
  // Only the whole text counts as "none"; in "FX,none" it is treated as a name and refused.
  if (Lower(text) == "none") return "";
  // Builds the error without throwing it, so that the throw stays visible where it is used.
  auto refuse = [&](const std::string& why) {
    return ValueError(std::string("axes takes axis names from ") + kAxisList +
                      " split by commas or spaces, or none; " + why);
  };
  bool chosen[8] = {};
  bool any = false;
  std::size_t start = 0;
  while (start < text.size()) {
    // For "fx, TZ" the first separator is at 2, giving "fx"; the next search starts at 3 and finds
    // the space there, giving an empty name; the last starts at 4, finds none and takes "TZ" to
    // the end.
    const std::size_t end = text.find_first_of(", ", start);
    const std::string name =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    if (name.empty()) continue;  // "FX, FY": a comma and a space between two names
    auto known = std::find_if(std::begin(kAxisNames), std::end(kAxisNames),
                              [&](const char* axis) { return Lower(name) == Lower(axis); });
    if (known == std::end(kAxisNames)) throw refuse("'" + name + "' is no axis");
    // A flag for each axis drops duplicates and the order given: "TZ,fx,TZ" comes out as "FX,TZ".
    chosen[known - std::begin(kAxisNames)] = true;
    any = true;
  }
  // Reached with nothing chosen when the text is empty or only separators; switching every axis
  // off has to be asked for with "none".
  if (!any) throw refuse("not '" + text + "'");
  std::string axes;
  for (std::size_t i = 0; i < 8; ++i) {
    if (!chosen[i]) continue;
    if (!axes.empty()) axes += ",";
    axes += kAxisNames[i];
  }
  return axes;
}

// A value from a fixed list (letter case aside), or its number; anything else is refused with
// the list.
std::int16_t ParseChoice(const std::string& name, const std::string& text,
                         const std::vector<std::string>& choices) {
  std::string v = Lower(text);
  std::string list;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // The position in the list is the value returned, so the order of the choices matters. With H,
    // D, R both "r" and "2" give 2. The number must be written plainly: "02" matches nothing.
    if (v == Lower(choices[i]) || v == std::to_string(i)) return static_cast<std::int16_t>(i);
    // The list is complete only once every choice has failed, which is the only case that uses it:
    // "x" for data-type gives "data-type takes H|D|R, not 'x'".
    list += (i == 0 ? "" : "|") + choices[i];
  }
  throw ValueError(name + " takes " + list + ", not '" + text + "'");
}

Setting OnOff(std::string name, std::string help, std::function<bool(Controller&)> get,
              std::function<void(Controller&, bool)> set) {
  // The copy is taken before `name` is moved into the setting, because the lambda below needs the
  // name later for its error messages.
  std::string label = name;
  return {std::move(name),
          "on|off",
          std::move(help),
          ValueKind::kText,
          [get](Controller& c) { return std::string(get(c) ? "on" : "off"); },
          [label, set](const std::string& text) -> Write {
            // Parsing happens here, in prepare, so a bad value throws before there is a write to
            // run. The returned function carries only the parsed value and does not depend on
            // `text`.
            bool value = ParseSwitch(label, text);
            return [set, value](Controller& c) { set(c, value); };
          }};
}

// The `values` text is for help only and is not enforced: any 16-bit number is accepted, negative
// ones included. A narrower range is not checked here.
Setting Whole(std::string name, std::string values, std::string help,
              std::function<std::int16_t(Controller&)> get,
              std::function<void(Controller&, std::int16_t)> set) {
  std::string label = name;
  return {std::move(name),
          std::move(values),
          std::move(help),
          ValueKind::kWhole,
          [get](Controller& c) { return std::to_string(get(c)); },
          [label, set](const std::string& text) -> Write {
            std::int16_t value = ParseInt16(label, text);
            return [set, value](Controller& c) { set(c, value); };
          }};
}

// The order of the entries is the order in which Names lists them. An entry that gives no `lasts`
// gets the default, kUntilRestartUnlessStored.
std::vector<Setting> MakeTable() {
  std::vector<Setting> s;
  s.push_back({"data-mode", "ascii|binary (or 0|1)",
               "the form of data records; lasts until the controller restarts", ValueKind::kText,
               [](Controller& c) {
                 // A mode that DataModeOf does not know is shown as its raw number instead of
                 // being passed off as one of the two names.
                 const std::optional<DataMode> mode = DataModeOf(c.DataMode());
                 if (!mode) return std::to_string(c.DataMode());
                 return std::string(*mode == DataMode::Binary ? "binary" : "ascii");
               },
               [](const std::string& text) -> Write {
                 // The index goes to the controller as the mode, so "ascii" has to stay first: it
                 // is 0 and "binary" is 1.
                 std::int16_t mode = ParseChoice("data-mode", text, {"ascii", "binary"});
                 return [mode](Controller& c) { c.DataMode(mode); };
               },
               Lasting::kUntilRestart});
  s.push_back({"data-type", "H|D|R (or 0|1|2)",
               "record data type: H hexadecimal, D decimal, R only the enabled axes; lasts "
               "until the controller restarts",
               ValueKind::kText,
               [](Controller& c) {
                 const std::optional<DataType> type = DataTypeOf(c.DataType());
                 return type ? std::string(DataTypeLetter(*type)) : std::to_string(c.DataType());
               },
               [](const std::string& text) -> Write {
                 // The choices come from the library's own letters, and the index in them is the
                 // type that is sent; "D" and "1" both send 1.
                 std::int16_t type = ParseChoice(
                     "data-type", text, {kDataTypeLetters.begin(), kDataTypeLetters.end()});
                 return [type](Controller& c) { c.DataType(type); };
               },
               Lasting::kUntilRestart});
  s.push_back(OnOff(
      "checksum", "binary records end with a checksum byte; lasts until the controller restarts",
      [](Controller& c) { return c.checkSum(); }, [](Controller& c, bool v) { c.checkSum(v); }));
  // OnOff cannot set this, so it is changed on the entry just added; the line has to stay directly
  // after that push_back.
  s.back().lasts = Lasting::kUntilRestart;
  s.push_back(OnOff(
      "analog", "analog output", [](Controller& c) { return c.UseAnalog(); },
      [](Controller& c, bool v) { c.UseAnalog(v); }));
  // Takes a number although 0 means off, because it is a level: "on" is refused here.
  s.push_back(Whole(
      "fast-level", "number (0 is off)", "fast communication level",
      [](Controller& c) { return c.CommFastLevel(); },
      [](Controller& c, std::int16_t v) { c.CommFastLevel(v); }));
  s.push_back(OnOff(
      "line-feeds", "a line feed after every carriage return",
      [](Controller& c) { return c.lfEnabled(); }, [](Controller& c, bool v) { c.lfEnabled(v); }));
  s.push_back({"axes", "FX,FY,FZ,TX,TY,TZ,FR,TR",
               "the axes records carry, e.g. FX,FY,FZ (none for none); lasts until the "
               "controller restarts",
               ValueKind::kText,
               [](Controller& c) {
                 // Built in the order and form that ParseAxes produces, so the text read can be
                 // given back to set unchanged. With no axis enabled it reads "none", as an empty
                 // text would be refused.
                 std::string axes;
                 for (const char* name : kAxisNames) {
                   if (!c.IsEnabled(name)) continue;
                   if (!axes.empty()) axes += ",";
                   axes += name;
                 }
                 return axes.empty() ? std::string("none") : axes;
               },
               [](const std::string& text) -> Write {
                 // For "none" this is an empty string, and the write passes that to EnableAxes.
                 std::string axes = ParseAxes(text);
                 return [axes](Controller& c) { c.EnableAxes(axes); };
               },
               Lasting::kUntilRestart});
  s.push_back(OnOff(
      "temp-comp", "temperature compensation", [](Controller& c) { return c.TempComp(); },
      [](Controller& c, bool v) { c.TempComp(v); }));
  s.push_back(OnOff(
      "collect-peaks", "peak collection (see peaks)",
      [](Controller& c) { return c.CollectPeaks(); },
      [](Controller& c, bool v) { c.CollectPeaks(v); }));
  s.push_back(OnOff(
      "monitoring", "sensor monitoring (monitor conditions)",
      [](Controller& c) { return c.SensorMonitoring(); },
      [](Controller& c, bool v) { c.SensorMonitoring(v); }));
  s.push_back(Whole(
      "sample-frequency", "number", "sample frequency",
      [](Controller& c) { return c.SampleFrequency(); },
      [](Controller& c, std::int16_t v) { c.SampleFrequency(v); }));
  s.push_back(Whole(
      "averaging", "number (0 is off)", "sensor averaging",
      [](Controller& c) { return c.SensorAveraging(); },
      [](Controller& c, std::int16_t v) { c.SensorAveraging(v); }));
  s.push_back(Whole(
      "filter-clock", "number", "filter clock", [](Controller& c) { return c.FilterClock(); },
      [](Controller& c, std::int16_t v) { c.FilterClock(v); }));
  s.push_back({"startup-buffer", "commands split by ;",
               "the commands the controller runs after every restart", ValueKind::kText,
               [](Controller& c) { return c.StartUpBuffer(); },
               [](const std::string& text) -> Write {
                 // The text is handed on as it is, with letter case and separators untouched;
                 // unlike the other settings, this one refuses no text with a ValueError.
                 return [text](Controller& c) { c.StartUpBuffer(text); };
               }});
  s.push_back(Whole(
      "active-frame", "frame number", "the active tool frame",
      [](Controller& c) { return c.ActiveFrame(); },
      [](Controller& c, std::int16_t v) { c.ActiveFrame(v); }));
  return s;
}

}  // namespace

// Built on the first call, which C++ makes safe when several threads arrive at once. The table is
// not changed afterwards, so references to it and the pointers from Find stay valid until static
// objects are destroyed at exit.
const std::vector<Setting>& Table() {
  static const std::vector<Setting> table = MakeTable();
  return table;
}

// Names must match exactly, letter case included, although many values ignore it: "Axes" gives
// null. A caller has to test for null before using the result.
const Setting* Find(std::string_view name) {
  for (const Setting& setting : Table()) {
    if (setting.name == name) return &setting;
  }
  return nullptr;
}

std::string Names() {
  std::string names;
  // The separator goes in front of each name but the first, so the list has no trailing comma.
  for (const Setting& setting : Table()) names += (names.empty() ? "" : ", ") + setting.name;
  return names;
}

}  // namespace brellix::settings
