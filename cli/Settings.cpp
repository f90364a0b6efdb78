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

const char* kDataTypeNames[] = {"H", "D", "R"};
const char* kAxisNames[] = {"FX", "FY", "FZ", "TX", "TY", "TZ", "FR", "TR"};

Setting OnOff(std::string name, std::string key, std::string help,
              std::function<bool(Controller&)> get, std::function<void(Controller&, bool)> set) {
  std::string label = name;
  return {std::move(name),
          std::move(key),
          "on|off",
          std::move(help),
          [get](Controller& c) { return Switch(get(c)); },
          [label, set](const std::string& text) -> SettingAction {
            bool value = ParseSwitch(label, text);
            return [set, value](Controller& c) { set(c, value); };
          }};
}

Setting Whole(std::string name, std::string key, std::string values, std::string help,
              std::function<std::int16_t(Controller&)> get,
              std::function<void(Controller&, std::int16_t)> set) {
  std::string label = name;
  return {std::move(name),
          std::move(key),
          std::move(values),
          std::move(help),
          [get](Controller& c) {
            int value = get(c);
            return SettingValue{std::to_string(value), Json(value)};
          },
          [label, set](const std::string& text) -> SettingAction {
            std::int16_t value = ParseInt16(label, text);
            return [set, value](Controller& c) { set(c, value); };
          }};
}

std::vector<Setting> MakeSettings() {
  std::vector<Setting> s;
  s.push_back(
      {"data-mode", "data_mode", "ascii|binary (or 0|1)",
       "the form of data records; lasts until the controller restarts",
       [](Controller& c) {
         int v = c.DataMode();
         return SettingValue{v == 0   ? std::string("ascii")
                             : v == 1 ? std::string("binary")
                                      : std::to_string(v),
                             Json(v)};
       },
       [](const std::string& text) -> SettingAction {
         std::string v = Lower(text);
         std::int16_t mode = v == "ascii" ? 0 : v == "binary" ? 1 : ParseInt16("data-mode", text);
         return [mode](Controller& c) { c.DataMode(mode); };
       }});
  s.push_back(
      {"data-type", "data_type", "H|D|R (or 0|1|2)",
       "record data type: H hexadecimal, D decimal, R only the enabled axes; lasts "
       "until the controller restarts",
       [](Controller& c) {
         int v = c.DataType();
         return SettingValue{v >= 0 && v <= 2 ? kDataTypeNames[v] : std::to_string(v), Json(v)};
       },
       [](const std::string& text) -> SettingAction {
         std::string v = Lower(text);
         std::int16_t type = v == "h"   ? 0
                             : v == "d" ? 1
                             : v == "r" ? 2
                                        : ParseInt16("data-type", text);
         return [type](Controller& c) { c.DataType(type); };
       }});
  s.push_back(OnOff(
      "checksum", "check_sum",
      "binary records end with a checksum byte; lasts until the controller restarts",
      [](Controller& c) { return c.checkSum(); }, [](Controller& c, bool v) { c.checkSum(v); }));
  s.push_back(OnOff(
      "analog", "use_analog", "analog output", [](Controller& c) { return c.UseAnalog(); },
      [](Controller& c, bool v) { c.UseAnalog(v); }));
  s.push_back(Whole(
      "fast-level", "comm_fast_level", "number (0 is off)", "fast communication level",
      [](Controller& c) { return c.CommFastLevel(); },
      [](Controller& c, std::int16_t v) { c.CommFastLevel(v); }));
  s.push_back(OnOff(
      "line-feeds", "lf_enabled", "a line feed after every carriage return",
      [](Controller& c) { return c.lfEnabled(); }, [](Controller& c, bool v) { c.lfEnabled(v); }));
  s.push_back({"axes", "axes", "FX,FY,FZ,TX,TY,TZ,FR,TR",
               "the axes records carry, e.g. FX,FY,FZ; lasts until the controller restarts",
               [](Controller& c) {
                 SettingValue value{"", Json::MakeArray()};
                 for (const char* name : kAxisNames) {
                   if (!c.IsEnabled(name)) continue;
                   if (!value.text.empty()) value.text += ",";
                   value.text += name;
                   value.json.Push(name);
                 }
                 if (value.text.empty()) value.text = "none";
                 return value;
               },
               [](const std::string& text) -> SettingAction {
                 return [text](Controller& c) { c.EnableAxes(text); };
               }});
  s.push_back(OnOff(
      "temp-comp", "temp_comp", "temperature compensation",
      [](Controller& c) { return c.TempComp(); }, [](Controller& c, bool v) { c.TempComp(v); }));
  s.push_back(OnOff(
      "collect-peaks", "collect_peaks", "peak collection (see peaks)",
      [](Controller& c) { return c.CollectPeaks(); },
      [](Controller& c, bool v) { c.CollectPeaks(v); }));
  s.push_back(OnOff(
      "monitoring", "sensor_monitoring", "sensor monitoring (monitor conditions)",
      [](Controller& c) { return c.SensorMonitoring(); },
      [](Controller& c, bool v) { c.SensorMonitoring(v); }));
  s.push_back(Whole(
      "sample-frequency", "sample_frequency", "number", "sample frequency",
      [](Controller& c) { return c.SampleFrequency(); },
      [](Controller& c, std::int16_t v) { c.SampleFrequency(v); }));
  s.push_back(Whole(
      "averaging", "sensor_averaging", "number (0 is off)", "sensor averaging",
      [](Controller& c) { return c.SensorAveraging(); },
      [](Controller& c, std::int16_t v) { c.SensorAveraging(v); }));
  s.push_back(Whole(
      "filter-clock", "filter_clock", "number", "filter clock",
      [](Controller& c) { return c.FilterClock(); },
      [](Controller& c, std::int16_t v) { c.FilterClock(v); }));
  s.push_back({"startup-buffer", "start_up_buffer", "commands split by ;",
               "the commands the controller runs after every restart",
               [](Controller& c) {
                 std::string v = c.StartUpBuffer();
                 return SettingValue{v, Json(v)};
               },
               [](const std::string& text) -> SettingAction {
                 return [text](Controller& c) { c.StartUpBuffer(text); };
               }});
  s.push_back(Whole(
      "active-frame", "active_frame", "frame number", "the active tool frame",
      [](Controller& c) { return c.ActiveFrame(); },
      [](Controller& c, std::int16_t v) { c.ActiveFrame(v); }));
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
