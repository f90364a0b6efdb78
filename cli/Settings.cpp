#include "Settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "Session.h"

namespace brellix::cli {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool ParseSwitch(const std::string& name, const std::string& text) {
  std::string v = Lower(text);
  if (v == "on" || v == "1" || v == "yes" || v == "true" || v == "enabled") return true;
  if (v == "off" || v == "0" || v == "no" || v == "false" || v == "disabled") return false;
  throw UsageError(name + " takes on or off, not '" + text + "'");
}

std::int16_t ParseInt16(const std::string& name, const std::string& text) {
  long value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || text.empty() ||
      value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    throw UsageError(name + " takes a whole number from -32768 to 32767, not '" + text + "'");
  }
  return static_cast<std::int16_t>(value);
}

SettingValue Switch(bool on) {
  return {on ? "on" : "off", Json(on)};
}
SettingValue Number(int value) {
  return {std::to_string(value), Json(value)};
}

const char* kDataTypeNames[] = {"H", "D", "R"};

std::vector<Setting> MakeSettings() {
  std::vector<Setting> s;
  s.push_back(
      {"data-mode", "data_mode", "ascii|binary (or 0|1)",
       "the form of data records; lasts until the controller restarts",
       [](Controller& c) {
         int v = c.DataMode();
         return SettingValue{v == 0 ? "ascii" : v == 1 ? "binary" : std::to_string(v), Json(v)};
       },
       [](Controller& c, const std::string& text) {
         std::string v = Lower(text);
         c.DataMode(v == "ascii" ? 0 : v == "binary" ? 1 : ParseInt16("data-mode", text));
       }});
  s.push_back(
      {"data-type", "data_type", "H|D|R (or 0|1|2)",
       "record data type: H hexadecimal, D decimal, R only the enabled axes; lasts "
       "until the controller restarts",
       [](Controller& c) {
         int v = c.DataType();
         return SettingValue{v >= 0 && v <= 2 ? kDataTypeNames[v] : std::to_string(v), Json(v)};
       },
       [](Controller& c, const std::string& text) {
         std::string v = Lower(text);
         c.DataType(v == "h" ? 0 : v == "d" ? 1 : v == "r" ? 2 : ParseInt16("data-type", text));
       }});
  s.push_back(
      {"checksum", "check_sum", "on|off",
       "binary records end with a checksum byte; lasts until the controller restarts",
       [](Controller& c) { return Switch(c.checkSum()); },
       [](Controller& c, const std::string& text) { c.checkSum(ParseSwitch("checksum", text)); }});
  s.push_back(
      {"analog", "use_analog", "on|off", "analog output",
       [](Controller& c) { return Switch(c.UseAnalog()); },
       [](Controller& c, const std::string& text) { c.UseAnalog(ParseSwitch("analog", text)); }});
  s.push_back({"fast-level", "comm_fast_level", "0..", "fast communication level (0 is off)",
               [](Controller& c) { return Number(c.CommFastLevel()); },
               [](Controller& c, const std::string& text) {
                 c.CommFastLevel(ParseInt16("fast-level", text));
               }});
  s.push_back({"line-feeds", "lf_enabled", "on|off", "a line feed after every carriage return",
               [](Controller& c) { return Switch(c.lfEnabled()); },
               [](Controller& c, const std::string& text) {
                 c.lfEnabled(ParseSwitch("line-feeds", text));
               }});
  s.push_back({"axes", "axes", "FX,FY,FZ,TX,TY,TZ,FR,TR",
               "the axes records carry, e.g. FX,FY,FZ; lasts until the controller restarts",
               [](Controller& c) {
                 static const char* names[] = {"FX", "FY", "FZ", "TX", "TY", "TZ", "FR", "TR"};
                 SettingValue value{"", Json::MakeArray()};
                 for (const char* name : names) {
                   if (!c.IsEnabled(name)) continue;
                   if (!value.text.empty()) value.text += ",";
                   value.text += name;
                   value.json.Push(name);
                 }
                 if (value.text.empty()) value.text = "none";
                 return value;
               },
               [](Controller& c, const std::string& text) { c.EnableAxes(text); }});
  s.push_back(
      {"temp-comp", "temp_comp", "on|off", "temperature compensation",
       [](Controller& c) { return Switch(c.TempComp()); },
       [](Controller& c, const std::string& text) { c.TempComp(ParseSwitch("temp-comp", text)); }});
  s.push_back({"collect-peaks", "collect_peaks", "on|off", "peak collection (see peaks)",
               [](Controller& c) { return Switch(c.CollectPeaks()); },
               [](Controller& c, const std::string& text) {
                 c.CollectPeaks(ParseSwitch("collect-peaks", text));
               }});
  s.push_back({"monitoring", "sensor_monitoring", "on|off",
               "sensor monitoring (monitor conditions)",
               [](Controller& c) { return Switch(c.SensorMonitoring()); },
               [](Controller& c, const std::string& text) {
                 c.SensorMonitoring(ParseSwitch("monitoring", text));
               }});
  s.push_back({"sample-frequency", "sample_frequency", "number", "sample frequency",
               [](Controller& c) { return Number(c.SampleFrequency()); },
               [](Controller& c, const std::string& text) {
                 c.SampleFrequency(ParseInt16("sample-frequency", text));
               }});
  s.push_back({"averaging", "sensor_averaging", "number (0 is off)", "sensor averaging",
               [](Controller& c) { return Number(c.SensorAveraging()); },
               [](Controller& c, const std::string& text) {
                 c.SensorAveraging(ParseInt16("averaging", text));
               }});
  s.push_back({"filter-clock", "filter_clock", "number", "filter clock",
               [](Controller& c) { return Number(c.FilterClock()); },
               [](Controller& c, const std::string& text) {
                 c.FilterClock(ParseInt16("filter-clock", text));
               }});
  s.push_back({"startup-buffer", "start_up_buffer", "commands split by ;",
               "the commands the controller runs after every restart",
               [](Controller& c) {
                 std::string v = c.StartUpBuffer();
                 return SettingValue{v, Json(v)};
               },
               [](Controller& c, const std::string& text) { c.StartUpBuffer(text); }});
  s.push_back({"active-frame", "active_frame", "frame number", "the active tool frame",
               [](Controller& c) { return Number(c.ActiveFrame()); },
               [](Controller& c, const std::string& text) {
                 c.ActiveFrame(ParseInt16("active-frame", text));
               }});
  return s;
}

}  // namespace

const std::vector<Setting>& Settings() {
  static const std::vector<Setting> settings = MakeSettings();
  return settings;
}

const Setting& FindSetting(const std::string& name) {
  for (const Setting& setting : Settings()) {
    if (setting.name == name) return setting;
  }
  std::string known;
  for (const Setting& setting : Settings()) known += (known.empty() ? "" : ", ") + setting.name;
  throw UsageError("no setting named '" + name + "'; the settings are " + known);
}

}  // namespace brellix::cli
