// frame, memory, reset, erase-monitors: tool frames and the controller's memories.
#include <memory>

#include "Commands.h"
#include "ControlNames.h"
#include "NumberChecks.h"
#include "Output.h"

namespace brellix::cli {
namespace {

int RunFrameShow(Session& session) {
  Controller& c = session.Open();
  const std::int16_t frame = c.ActiveFrame();
  const std::string name = c.FrameName();
  if (session.Json()) {
    Json out = Json::MakeObject();
    out.Set("active_frame", static_cast<int>(frame));
    out.Set("frame_name", name);
    PrintJson(out);
  } else {
    PrintFields({{"Active frame", std::to_string(frame)}, {"Frame name", name}});
  }
  return 0;
}

// The banner as lines of text: the controller ends its lines with CR and maybe LF.
std::string BannerText(const std::string& raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\r') {
      out += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += '\n';
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      out += ShowControls(std::string_view(&raw[i], 1));
    } else {
      out += c;
    }
  }
  return out;
}

int RunReset(Session& session) {
  // Opened without the restart on opening: this command is the restart, and runs it once.
  Controller& c = session.Open(false);
  std::string banner = session.Reset();
  if (session.Json()) {
    Json out = Json::MakeObject();
    out.Set("banner", banner);
    out.Set("firmware_version", c.FirmwareVersion() > 0 ? Json(c.FirmwareVersion()) : Json());
    out.Set("controller_version", static_cast<int>(c.ControllerVersion()));
    PrintJson(out);
  } else {
    std::string text = BannerText(banner);
    if (!text.empty() && text.back() != '\n') text += '\n';
    PrintText(text);
  }
  return 0;
}

}  // namespace

void AddFrameCommands(CLI::App& app, Cli& cli) {
  CLI::App* frame = app.add_subcommand("frame", "Tool frames: show, select, delete");
  frame->require_subcommand(1);
  CLI::App* show = frame->add_subcommand("show", "Show the active tool frame and its name");
  show->callback([&cli] { cli.action = RunFrameShow; });

  auto selectIndex = std::make_shared<int>(0);
  CLI::App* select = frame->add_subcommand(
      "select", "Make frame N the active tool frame and read its calibration information (TF)");
  select->add_option("N", *selectIndex, "Frame number")
      ->required()
      ->check(WholeNumber(-32768, 32767));
  select->callback([&cli, selectIndex] {
    cli.action = [selectIndex](Session& session) {
      Controller& c = session.Open();
      RequireGeneration(c);
      c.ActiveFrame(static_cast<std::int16_t>(*selectIndex));
      Note("tool frame " + std::to_string(*selectIndex) + " selected");
      return 0;
    };
  });

  auto deleteIndex = std::make_shared<int>(0);
  CLI::App* remove = frame->add_subcommand("delete", "Delete tool frame N (TD)");
  remove->add_option("N", *deleteIndex, "Frame number")
      ->required()
      ->check(WholeNumber(-32768, 32767));
  remove->callback([&cli, deleteIndex] {
    cli.action = [deleteIndex](Session& session) {
      session.Open().DeleteToolFrame(static_cast<std::int16_t>(*deleteIndex));
      Note("tool frame " + std::to_string(*deleteIndex) + " deleted");
      return 0;
    };
  });

  CLI::App* memory = app.add_subcommand("memory", "The controller's run-time and permanent memory");
  memory->require_subcommand(1);
  AddControllerAction(
      *memory, cli, "store", "Save the run-time memory in the permanent memory (RS)",
      [](Controller& c) { c.StoreRunMemory(); }, "run-time memory stored");
  AddControllerAction(
      *memory, cli, "load", "Load the permanent memory into the run-time memory (RL)",
      [](Controller& c) { c.LoadPermanentMemory(); }, "permanent memory loaded");

  CLI::App* reset = app.add_subcommand(
      "reset",
      "Restart the controller (Ctrl-W) and print its banner and start-up output; "
      "corrupted memory or microcode is repaired on the way (see --repair-file)");
  reset->callback([&cli] { cli.action = RunReset; });

  AddControllerAction(
      app, cli, "erase-monitors", "Erase every monitor condition of the controller (MD*)",
      [](Controller& c) { c.EraseAllMonitorConditions(); }, "monitor conditions erased");
}

}  // namespace brellix::cli
