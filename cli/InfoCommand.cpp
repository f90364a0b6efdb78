// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// info: what the controller is and the calibration of its active tool frame.
#include "Commands.h"
#include "FrameCalibration.h"
#include "Output.h"
#include "brellix/RecordFormat.h"

namespace brellix::cli {
namespace {

int RunInfo(Session& session) {
  Controller& c = session.Open();
  RequireGeneration(c);
  const bool newer = c.FirmwareVersion() >= 6.0;
  const FrameCalibration calibration = FrameCalibration::Read(c);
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
    calibration.AddTo(info);
    PrintJson(info);
    return 0;
  }
  std::string generation = newer ? "6.0 or later" : "before 6.0";
  std::string sixteen = newer ? "supported" : "not supported";
  if (SixteenBitMatrixInUse(c)) sixteen += ", in use";
  std::vector<std::pair<std::string, std::string>> fields = {
      {"Library version", c.version()},
      {"Firmware version", firmware},
      {"Generation", generation},
      {"16-bit matrix", sixteen},
  };
  for (auto& field : calibration.Fields()) fields.push_back(std::move(field));
  PrintFields(fields);
  return 0;
}

}  // namespace

void AddInfoCommand(CLI::App& app, Cli& cli) {
  CLI::App* info = app.add_subcommand(
      "info",
      "Show the firmware version and generation, 16-bit matrix support, the active tool frame "
      "and its calibration information (serial number, units, counts per unit, rated loads)");
  // Parsing only selects RunInfo; the controller is opened when the action runs.
  info->callback([&cli] { cli.action = RunInfo; });
}

}  // namespace brellix::cli
