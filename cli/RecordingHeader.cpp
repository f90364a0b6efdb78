#include "RecordingHeader.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

#include "CalendarTime.h"
#include "ControlNames.h"
#include "Output.h"
#include "Settings.h"

namespace brellix::cli {
namespace {

// One line of the header; the controller's texts and the port name show their control
// characters by name, so no value can end its line early.
std::string Line(const std::string& key, const std::string& value) {
  return "# " + key + ": " + ShowControls(value);
}

std::string BiasCommands(const std::vector<std::string>& commands) {
  if (commands.empty()) return "none";
  std::string text;
  for (const std::string& command : commands) text += (text.empty() ? "" : ", ") + command;
  return text;
}

}  // namespace

std::vector<std::string> RecordingHeader(Session& session, Controller& c, const Units& units) {
  const std::string unknown = "unknown: the controller was not restarted in this run";
  std::vector<std::string> lines;
  lines.push_back("# brellix " + c.version() +
                  " stream; the lines that start with # describe the recording");
  lines.push_back(Line("time", "seconds since the start, when this host received the record"));
  lines.push_back(Line("port", session.Options().port));
  lines.push_back(Line("restarted", session.FirmwareText().empty() ? "no" : "yes"));
  lines.push_back(
      Line("firmware-version", session.FirmwareText().empty() ? unknown : session.FirmwareText()));
  // The calibration information needs the generation, which the restart tells.
  if (c.FirmwareVersion() > 0) {
    try {
      lines.push_back(Line("serial-number", c.SerialNumber()));
      lines.push_back(Line("force-units", c.ForceUnits()));
      lines.push_back(Line("torque-units", c.TorqueUnits()));
      lines.push_back(Line("counts-per-force", Shortest(c.CountsPerForce())));
      lines.push_back(Line("counts-per-torque", Shortest(c.CountsPerTorque())));
    } catch (const automation::Error& e) {
      // A recording in counts is still worth having; the file says what is missing and why.
      lines.push_back(Line("calibration", "unknown: " + ErrorText(e)));
    }
  } else {
    lines.push_back(Line("calibration", unknown));
  }
  lines.push_back(Line("units", units.IsCalibrated() ? "cal: forces in " + units.Unit(0) +
                                                           ", torques in " + units.Unit(3)
                                                     : "counts"));
  // The settings by the names and values of get and set.
  for (const char* name : {"sample-frequency", "data-mode", "data-type", "checksum", "axes"}) {
    lines.push_back(Line(name, FindSetting(name).get(c).text));
  }
  const std::vector<std::string>& biases = session.BiasCommands();
  lines.push_back(Line("bias-applied", !biases.empty() && biases.back() == "bias" ? "yes" : "no"));
  lines.push_back(Line("bias-commands", BiasCommands(biases)));
  return lines;
}

std::string StartLine() {
  using std::chrono::system_clock;
  const system_clock::time_point now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  char date[32] = "";
  char zone[8] = "";
  if (const std::optional<std::tm> local = LocalTimeOf(seconds)) {
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &*local);
    std::strftime(zone, sizeof zone, "%z", &*local);  // "+0100"
  }
  std::string offset = zone;
  if (offset.size() == 5) offset.insert(3, ":");
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(millis));
  return Line("start", std::string(date) + fraction + offset);
}

}  // namespace brellix::cli
