// info: what the controller is and the calibration of its active tool frame.
#include "Commands.h"
#include "Output.h"

namespace brellix::cli {
namespace {

int RunInfo(Session& session) {
  Controller& c = session.Open();
  RequireGeneration(c);
  const bool newer = c.FirmwareVersion() >= 6.0;
  const std::int16_t frame = c.ActiveFrame();
  const std::string frameName = c.FrameName();
  const std::string serial = c.SerialNumber();
  const std::string forceUnits = c.ForceUnits();
  const std::string torqueUnits = c.TorqueUnits();
  const std::string distanceUnits = c.DistanceUnits();
  const double countsPerForce = c.CountsPerForce();
  const double countsPerTorque = c.CountsPerTorque();
  const std::int16_t maxForce = c.MaxForce();
  const std::int16_t maxTorque = c.MaxTorque();
  // As the banner wrote it: the number alone drops a trailing zero ("5.20" is not "5.2").
  const std::string firmware =
      session.FirmwareText().empty() ? Shortest(c.FirmwareVersion()) : session.FirmwareText();

  if (session.Json()) {
    Json info = Json::MakeObject();
    info.Set("version", c.version());
    info.Set("firmware_version", c.FirmwareVersion());
    info.Set("firmware_version_text", firmware);
    info.Set("controller_version", static_cast<int>(c.ControllerVersion()));
    info.Set("supports_16_bit_matrix", newer);
    info.Set("active_frame", static_cast<int>(frame));
    info.Set("frame_name", frameName);
    info.Set("serial_number", serial);
    info.Set("force_units", forceUnits);
    info.Set("torque_units", torqueUnits);
    info.Set("distance_units", distanceUnits);
    info.Set("counts_per_force", countsPerForce);
    info.Set("counts_per_torque", countsPerTorque);
    info.Set("max_force", static_cast<int>(maxForce));
    info.Set("max_torque", static_cast<int>(maxTorque));
    PrintJson(info);
    return 0;
  }
  std::string generation = newer ? "6.0 or later" : "before 6.0";
  std::string sixteen = newer ? "supported" : "not supported";
  if (c.ControllerVersion() != 0) sixteen += ", in use";
  PrintFields({
      {"Library version", c.version()},
      {"Firmware version", firmware},
      {"Generation", generation},
      {"16-bit matrix", sixteen},
      {"Active frame", std::to_string(frame) + (frameName.empty() ? "" : " (" + frameName + ")")},
      {"Serial number", serial},
      {"Force units", forceUnits},
      {"Torque units", torqueUnits},
      {"Distance units", distanceUnits},
      {"Counts per force", Shortest(countsPerForce)},
      {"Counts per torque", Shortest(countsPerTorque)},
      {"Rated force", std::to_string(maxForce) + " " + forceUnits},
      {"Rated torque", std::to_string(maxTorque) + " " + torqueUnits},
  });
  return 0;
}

}  // namespace

void AddInfoCommand(CLI::App& app, Cli& cli) {
  CLI::App* info = app.add_subcommand(
      "info",
      "Show the firmware version and generation, 16-bit matrix support, the active tool frame "
      "and its calibration information (serial number, units, counts per unit, rated loads)");
  info->callback([&cli] { cli.action = RunInfo; });
}

}  // namespace brellix::cli
