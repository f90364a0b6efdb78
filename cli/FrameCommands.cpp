// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// frame, memory, reset, erase-monitors: tool frames and the controller's memories.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "Commands.h"
#include "ControlNames.h"
#include "NumberChecks.h"
#include "Output.h"
#include "Recovery.h"
#include "Settings.h"
#include "brellix/UploadLogFolder.h"

namespace brellix::cli {
namespace {

// The active frame's transform in the calibration's units: translations X, Y, Z in the distance
// unit, rotations X, Y, Z in degrees.
struct Transform {
  // Translations sit at indexes 0 to 2 and rotations at 3 to 5; the JSON keys and both calls of
  // Triple rely on that order.
  std::array<double, 6> values{};
  std::string distanceUnits;
  int decimals = 0;  // of a translation: one step of the controller's
};

// An error raised by these reads passes to RunFrameShow, which turns a division by zero into a
// note.
Transform ReadTransform(Controller& c) {
  Transform t;
  c.ToolFrameData(t.values);
  t.distanceUnits = c.DistanceUnits();
  // A translation step is counts per force / counts per torque / 100 distance units.
  const double perForce = c.CountsPerForce();
  const double perTorque = c.CountsPerTorque();
  // DecimalsFor gets the inverse of that step, the steps in one distance unit: 1000 counts for
  // both force and torque give 100, a step of 0.01. The test keeps a force count of 0 from being
  // divided by.
  t.decimals = perForce > 0 ? DecimalsFor(100 * perTorque / perForce) : 0;
  return t;
}

// `from` may be 0 to 3, since three elements are read from there without a range check.
std::string Triple(const Transform& t, std::size_t from, int decimals) {
  return Fixed(t.values[from], decimals) + ", " + Fixed(t.values[from + 1], decimals) + ", " +
         Fixed(t.values[from + 2], decimals);
}

int RunFrameShow(Session& session) {
  Controller& c = session.Open();
  // Frame number and name are read ahead of the transform, so they are still shown when the
  // transform cannot be.
  const std::int16_t frame = c.ActiveFrame();
  const std::string name = c.FrameName();
  // The units come from the calibration information, which needs the restart's generation.
  std::optional<Transform> t;
  if (c.FirmwareVersion() <= 0.0) {
    Note(
        "the transform is shown after a restart only (its units come from the calibration "
        "information): run without --no-reset");
  } else {
    try {
      t = ReadTransform(c);
    } catch (const automation::Error& e) {
      // Other errors go on to the caller. When ReadTransform throws, the assignment never happens,
      // so t stays empty and both outputs below leave the numbers out.
      if (e.Number() != automation::runtime::kDivisionByZero) throw;
      // A frame without calibration information (memory lost, not restored) still shows.
      Note(
          "the transform cannot be shown in units: the calibration information of the frame "
          "has counts per unit of 0");
    }
  }
  if (session.Json()) {
    Json out = Json::MakeObject();
    out.Set("active_frame", static_cast<int>(frame));
    out.Set("frame_name", name);
    if (t) {
      Json transform = Json::MakeObject();
      // In the order of Transform::values, as the loop pairs key i with value i.
      static constexpr const char* kKeys[] = {"x", "y", "z", "rx", "ry", "rz"};
      for (std::size_t i = 0; i < 6; ++i) transform.Set(kKeys[i], t->values[i]);
      transform.Set("distance_units", t->distanceUnits);
      transform.Set("angle_units", "degrees");
      out.Set("transform", std::move(transform));
    } else {
      // The key is present even without a transform, so a reader of the JSON finds the same
      // members either way.
      out.Set("transform", Json());
    }
    PrintJson(out);
    return 0;
  }
  std::vector<std::pair<std::string, std::string>> fields = {
      {"Active frame", std::to_string(frame)}, {"Frame name", name}};
  if (t) {
    // Only translations use the decimals worked out from the controller's step; rotations have a
    // fixed single decimal.
    fields.push_back({"Translation", Triple(*t, 0, t->decimals) + " " + t->distanceUnits});
    fields.push_back({"Rotation", Triple(*t, 3, 1) + " degrees"});
  }
  PrintFields(fields);
  return 0;
}

// Filled in by the command line parser, which holds references to these fields, and read later
// when the command runs.
struct CreateArgs {
  int index = 0;
  std::string name;
  std::array<double, 6> values{};
};

// A frame name goes into the "TC" line as it is: a comma would shift the values after it and a
// carriage return would end the line, sending the rest as a command of its own.
CLI::Validator FrameNameText() {
  // CLI11 takes an empty result as accepted and any other text as the error message.
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (text.empty()) return "needs a frame name";
        for (char c : text) {
          // Where char is signed, a byte from 0x80 up would be negative and count as below 0x20;
          // the cast lets names with UTF-8 letters through.
          const auto b = static_cast<unsigned char>(c);
          if (c == ',' || b < 0x20 || b == 0x7F) {
            return "'" + ShowControls(text) +
                   "': a frame name cannot hold a comma or a control character";
          }
        }
        return {};
      },
      "NAME");
}

int RunFrameCreate(Session& session, const CreateArgs& args) {
  Controller& c = session.Open();
  RequireGeneration(c);
  const auto& v = args.values;
  // The cast to 16 bits loses nothing, because the option N accepts only -32768 to 32767. The
  // values go in the order TX, TY, TZ, RX, RY, RZ.
  c.CreateToolTransform(static_cast<std::int16_t>(args.index), args.name, v[0], v[1], v[2], v[3],
                        v[4], v[5]);
  Note("tool frame " + std::to_string(args.index) + " (" + args.name +
       ") created with the calibration information of frame " + std::to_string(c.ActiveFrame()) +
       "; run-time memory stored");
  return 0;
}

// The banner as lines of text: the controller ends its lines with CR and maybe LF.
std::string BannerText(const std::string& raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\r') {
      out += '\n';
      // Skips the LF of a CR LF pair, so that the pair makes one line break: "A\r\nB\rC\n" becomes
      // "A\nB\nC\n".
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += '\n';
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      // Other control characters are turned into visible text, so that they do not act on the
      // terminal; a tab passes as it is. The view has an explicit length of 1, so even a zero byte
      // is handed over.
      out += ShowControls(std::string_view(&raw[i], 1));
    } else {
      out += c;
    }
  }
  return out;
}

int RunReset(Session& session, const std::string& logDir) {
  // Set before the controller is opened and restarted, so the folder is already in place if the
  // restart runs a repair.
  if (!logDir.empty()) SetUploadLogFolder(logDir);
  // Opened without the restart on opening: this command is the restart, and runs it once.
  Controller& c = session.Open(false);
  // Its repair of corrupt microcode is a microcode update, which an interrupt stops after a
  // block; the same command then goes on with it.
  const GlobalOptions& options = session.Options();
  LongWrite write;
  write.leftAtOnce = "the restart, or the repair it ran, was left halfway";
  // This assigns the whole list, so it has to come before the push_back calls, which add to it.
  if (!options.repairFile.empty()) write.recovery = {"--repair-file", options.repairFile};
  if (options.yes) write.recovery.push_back("--yes");
  // The options added before this word precede the subcommand, and --log-dir follows it because it
  // is an option of reset itself. With all of them given, the list reads: --repair-file FILE --yes
  // reset --log-dir DIR.
  write.recovery.push_back("reset");
  if (!logDir.empty()) write.recovery.insert(write.recovery.end(), {"--log-dir", logDir});
  std::string banner;
  // The banner leaves the lambda through the captured reference, as the return value is the
  // status. A status other than 0 ends the command before anything is printed.
  const int stopped = RunLongWrite(session, c, write, [&] {
    banner = session.Reset();
    return 0;
  });
  if (stopped != 0) return stopped;
  if (session.Json()) {
    Json out = Json::MakeObject();
    out.Set("banner", Json::Bytes(banner));
    // A version that is not above 0 is no real number to report, so the member is set to an empty
    // Json value instead.
    out.Set("firmware_version", c.FirmwareVersion() > 0 ? Json(c.FirmwareVersion()) : Json());
    out.Set("controller_version", static_cast<int>(c.ControllerVersion()));
    PrintJson(out);
  } else {
    std::string text = BannerText(banner);
    // Ends the output with a line break when the banner has none; an empty banner stays empty.
    if (!text.empty() && text.back() != '\n') text += '\n';
    PrintText(text);
  }
  return 0;
}

}  // namespace

// Registers the commands without running them: each callback only stores a function in cli.action,
// and the controller is opened when that function is called with a Session.
void AddFrameCommands(CLI::App& app, Cli& cli) {
  CLI::App* frame = app.add_subcommand("frame", "Tool frames: show, select, create, delete");
  frame->require_subcommand(1);
  CLI::App* show = frame->add_subcommand(
      "show",
      "Show the active tool frame, its name and its transform: translations in the calibration's "
      "distance unit, rotations in degrees");
  show->callback([&cli] { cli.action = RunFrameShow; });

  // The options bind to the fields of this object, and parsing happens after this function has
  // returned. The callbacks hold copies of the shared pointer, which keep the object alive; a
  // plain local would leave dangling references.
  auto create = std::make_shared<CreateArgs>();
  CLI::App* make = frame->add_subcommand(
      "create",
      "Create tool frame N named NAME, moved by TX TY TZ (in the calibration's distance unit) "
      "and turned by RX RY RZ (degrees), with the active frame's calibration information; the "
      "run-time memory is stored (TC)");
  // The bounds are those of a signed 16-bit integer, which the frame number is cast to when the
  // command runs.
  make->add_option("N", create->index, "Frame number")
      ->required()
      ->check(WholeNumber(-32768, 32767));
  make->add_option("NAME", create->name, "Frame name")->required()->check(FrameNameText());
  static constexpr const char* kValueNames[] = {"TX", "TY", "TZ", "RX", "RY", "RZ"};
  static constexpr const char* kValueHelp[] = {
      "Translation along X",       "Translation along Y",       "Translation along Z",
      "Rotation about X, degrees", "Rotation about Y, degrees", "Rotation about Z, degrees"};
  // Positional options are filled in the order they are added, so this loop fixes the order on the
  // command line as well as the index each value is stored at.
  for (std::size_t i = 0; i < 6; ++i) {
    make->add_option(kValueNames[i], create->values[i], kValueHelp[i])
        ->required()
        ->check(FiniteNumber("a finite number"));
  }
  make->callback([&cli, create] {
    cli.action = [create](Session& session) { return RunFrameCreate(session, *create); };
  });

  // Shared for the same reason as the arguments of create: the option writes to it during parsing,
  // the action reads it afterwards.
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
      // With an argument this call selects the frame; without one, as in RunFrameShow, it returns
      // the current one.
      c.ActiveFrame(static_cast<std::int16_t>(*selectIndex));
      Note("tool frame " + std::to_string(*selectIndex) + " selected; " +
           LastingText(Lasting::kUntilRestartUnlessStored));
      return 0;
    };
  });

  auto deleteIndex = std::make_shared<int>(0);
  CLI::App* remove = frame->add_subcommand(
      "delete",
      "Delete tool frame N (TD) and store the run-time memory (RS), as frame create stores its "
      "frame, so that the frame stays deleted after a restart");
  remove->add_option("N", *deleteIndex, "Frame number")
      ->required()
      ->check(WholeNumber(-32768, 32767));
  remove->callback([&cli, deleteIndex] {
    cli.action = [deleteIndex](Session& session) {
      Controller& c = session.Open();
      // If the deletion throws, neither the store nor the note below is reached.
      c.DeleteToolFrame(static_cast<std::int16_t>(*deleteIndex));
      // A deletion in the run-time memory alone is undone by the next restart.
      c.StoreRunMemory();
      Note("tool frame " + std::to_string(*deleteIndex) +
           " deleted and the run-time memory stored: it stays deleted after a restart");
      return 0;
    };
  });

  CLI::App* memory = app.add_subcommand("memory", "The controller's run-time and permanent memory");
  memory->require_subcommand(1);
  AddControllerAction(
      *memory, cli, "store", "Save the run-time memory in the permanent memory (RS)",
      [](Controller& c) { c.StoreRunMemory(); },
      "run-time memory stored: what it holds lasts over restarts");
  AddControllerAction(
      *memory, cli, "load", "Load the permanent memory into the run-time memory (RL)",
      [](Controller& c) { c.LoadPermanentMemory(); }, "permanent memory loaded");

  CLI::App* reset = app.add_subcommand(
      "reset",
      "Restart the controller (Ctrl-W) and print its banner and start-up output; "
      "corrupted memory or microcode is repaired on the way (see --repair-file)");
  // Stays empty when --log-dir is not given, and RunReset then leaves the log folder alone.
  auto logDir = std::make_shared<std::string>();
  reset
      ->add_option("--log-dir", *logDir,
                   "The folder of the upload log uploadLog.txt of a microcode repair (default: "
                   "beside libbrellix)")
      ->check(CLI::ExistingDirectory);
  reset->callback([&cli, logDir] {
    cli.action = [logDir](Session& session) { return RunReset(session, *logDir); };
  });

  // Added to app itself, so it is a top-level command, unlike store and load under memory. The
  // action does not store the run-time memory, which is why the message says how long the erasure
  // lasts.
  AddControllerAction(
      app, cli, "erase-monitors", "Erase every monitor condition of the controller (MD*)",
      [](Controller& c) { c.EraseAllMonitorConditions(); },
      "monitor conditions erased; " + LastingText(Lasting::kUntilRestartUnlessStored));
}

}  // namespace brellix::cli
