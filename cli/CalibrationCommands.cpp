// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// calibration download, verify, store, set-info, show: a calibration file into the controller,
// the controller's calibration checked against a file, the calibration information of the active
// tool frame stored, and everything the controller reports of its calibration.
#include <array>
#include <memory>

#include "Commands.h"
#include "FrameCalibration.h"
#include "NumberChecks.h"
#include "Output.h"
#include "Recovery.h"
#include "TransferOutcome.h"
#include "brellix/ErrorNumbers.h"
#include "calvex/CalvexWriter.h"

namespace brellix::cli {
namespace {

// Turns each calibration subcommand into an action that runs later on the Session.
// AddCalibrationCommands binds the options to shared storage, and the callbacks only put a Run
// function into cli.action. The download, verify, store and set-info functions first describe the
// operation in a LongWrite (what an abrupt stop leaves, and the command that repeats it), then
// open the controller, check its generation and work inside RunLongWrite. Download and verify end
// in Finish, which turns the result into text and exit status; store and set-info report success
// once the library call returns, and show only reads and prints.
struct DownloadArgs {
  std::string file;
  int frame = -1;
  std::string encoding = "auto";
};

// Prints the result (JSON with --json) and returns the exit status: 0 only when the transfer,
// if there was one, and the verification passed. A verification that fails says which value.
int Finish(Session& session, const std::string& file, const CalibrationResult& outcome,
           bool transferred, const std::string& more = "") {
  // The JSON goes out whether or not the outcome is a success; the note and the exit status follow
  // it in both forms.
  if (session.Json()) PrintJson(CalibrationResultJson(file, outcome));
  const TransferOutcome said = CalibrationOutcome(file, outcome, transferred);
  Note(said.text + (said.succeeded ? more : ""));
  return said.succeeded ? 0 : 1;
}

// The serial number a calibration file gives its transducer.
std::string FileSerial(const std::string& file) {
  calvex::CalvexWriter f;
  f.Load(file);
  return f.SerialNumber();
}

// What the controller made of the file's serial number, when that is not the number itself: the
// line newer controllers store the information with carries none (theirs is the one a download
// set), and older controllers keep six characters of a download's. Empty when it kept it.
std::string SerialNote(Controller& c, const std::string& given, bool downloaded) {
  const std::string kept = c.SerialNumber();
  if (kept == given) return "";
  // Only a store that was not a download, on a controller with 16-bit matrix support, gets this
  // text. Every other mismatch falls to the last line, which shows the given and the kept number
  // side by side.
  if (!downloaded && c.Supports16BitMatrix()) {
    return "the controller keeps its transducer's serial number " + kept +
           ", which a download sets";
  }
  return "the controller keeps the serial number " + given + " as " + kept;
}

// Brings its own "; " so that a caller can append it to a finished message without a test; when
// the numbers agree nothing is appended.
std::string AndSerialNote(Controller& c, const std::string& given, bool downloaded) {
  const std::string note = SerialNote(c, given, downloaded);
  return note.empty() ? "" : "; " + note;
}

int RunDownload(Session& session, const DownloadArgs& args) {
  LongWrite write;
  write.leftAtOnce =
      "the calibration download was left halfway: the controller's calibration is incomplete, "
      "and it may be left in its download mode, which the next restart ends";
  // Options at their defaults are left out of the repeat command. Frame 3 with encoding 12 gives
  // `calibration download FILE --frame 3 --encoding 12`, while -1 and "auto" give just the first
  // three words.
  write.recovery = {"calibration", "download", args.file};
  if (args.frame != -1)
    write.recovery.insert(write.recovery.end(), {"--frame", std::to_string(args.frame)});
  if (args.encoding != "auto")
    write.recovery.insert(write.recovery.end(), {"--encoding", args.encoding});
  // The commands that write open with OpenToStore; verify and show use Open.
  Controller& c = session.OpenToStore();
  RequireGeneration(c);
  return RunLongWrite(session, c, write, [&] {
    // Read before the transfer starts, so an exception from loading the file leaves before a
    // download call is made.
    const std::string serial = FileSerial(args.file);
    // The narrowing loses nothing, because the option accepts only -1 to 255.
    const auto frame = static_cast<std::int16_t>(args.frame);
    try {
      if (args.encoding == "12") {
        c.Download12BitMatrix(args.file, frame);
      } else if (args.encoding == "16") {
        c.Download16BitMatrix(args.file, frame);
      } else {
        // The option check admits three words, so only "auto" gets here, and the choice of
        // encoding is left to the library.
        c.DownloadMatrix(args.file, frame);
      }
    } catch (const automation::Error& e) {
      // A step after the transfer failed: what the transfer came to is said all the same.
      if (e.Number() != errc::kInterrupted && c.LastCalibrationResult().transferFailed) {
        Note(CalibrationOutcome(args.file, c.LastCalibrationResult(), true).text);
      }
      // Rethrown unchanged, so the note above is an addition and the original error still decides
      // how the command ends.
      throw;
    }
    const bool succeeded = c.LastCalibrationResult().Succeeded();
    // The arguments are evaluated before Finish runs, so without this test a failed download would
    // still ask the controller for its serial number, for text that Finish would then drop.
    return Finish(session, args.file, c.LastCalibrationResult(), true,
                  succeeded ? AndSerialNote(c, serial, true) : "");
  });
}

int RunVerify(Session& session, const std::string& file) {
  LongWrite write;
  write.leftAtOnce =
      "the verification was stopped; it only reads, so the controller holds what "
      "it held";
  // Goes with the plain Open below: this command changes nothing, so there is no half-written
  // state to describe.
  write.onlyReads = true;
  write.recovery = {"calibration", "verify", file};
  Controller& c = session.Open();
  RequireGeneration(c);
  return RunLongWrite(session, c, write, [&] {
    c.VerifyCalibration(file);
    // The false says that no transfer took place, so the outcome is worded and judged on the
    // verification alone.
    return Finish(session, file, c.LastCalibrationResult(), false);
  });
}

// The values of set-info as parsed. The zeros are never stored as defaults, since all five options
// are required and both counts must pass PositiveNumber.
struct InfoArgs {
  std::string forceUnits;
  std::string distanceUnits;
  double countsPerForce = 0;
  double countsPerTorque = 0;
  std::string serial;
};

// Text for a field of the calibration information record: at most `size` characters, and none
// that would end the controller's line or another of its values (a comma, "=", a control
// character). An empty unit names nothing; an empty serial number is allowed.
CLI::Validator FieldText(const std::string& what, std::size_t size, bool mayBeEmpty) {
  // CLI11 takes an empty returned string as acceptance and any other as the error message. The
  // parameters are captured by value because the validator outlives this call. With a size of 3,
  // "lbf" passes and "Newton" is refused.
  return CLI::Validator(
      [what, size, mayBeEmpty](std::string& text) -> std::string {
        if (text.empty() && !mayBeEmpty) return "needs " + what;
        // The size counts bytes, so a letter outside ASCII uses up more than one: a two-byte UTF-8
        // letter leaves room for one more byte in a unit of 3.
        if (text.size() > size) {
          return "'" + text + "' is longer than the " + std::to_string(size) +
                 " characters the controller keeps of " + what;
        }
        for (char c : text) {
          // Where char is signed, bytes from 0x80 up would be negative and pass for control
          // characters in the comparison with 0x20.
          const auto b = static_cast<unsigned char>(c);
          if (c == ',' || c == '=' || b < 0x20 || b == 0x7F) {
            return "'" + text + "': " + what + " cannot hold a comma, an equals sign or a " +
                   "control character";
          }
        }
        return {};
      },
      "TEXT");
}

// Asks the controller for its active frame, and so names the frame in effect at the time of the
// call: "2 (Gripper)" for a named frame, "2" for one without a name.
std::string FrameText(Controller& c) {
  const std::int16_t frame = c.ActiveFrame();
  const std::string name = c.FrameName();
  return std::to_string(frame) + (name.empty() ? "" : " (" + name + ")");
}

// A second interrupt during a store ends the program where it is.
constexpr const char* kStoreLeftAtOnce =
    "the calibration information of the active tool frame may be incomplete, and an older "
    "controller may be left in its memory editor, which the next restart leaves";

int RunStore(Session& session, const std::string& file) {
  LongWrite write;
  write.leftAtOnce = kStoreLeftAtOnce;
  write.recovery = {"calibration", "store", file};
  Controller& c = session.OpenToStore();
  RequireGeneration(c);
  return RunLongWrite(session, c, write, [&] {
    const std::string serial = FileSerial(file);
    // There is no result to examine afterwards: reaching the note counts as success, and a failure
    // has to arrive as an exception, which skips both the note and the zero status.
    c.SetCalvex(file);
    Note("the calibration information of " + file + " is stored for tool frame " + FrameText(c) +
         AndSerialNote(c, serial, false));
    return 0;
  });
}

int RunSetInfo(Session& session, const InfoArgs& args) {
  LongWrite write;
  write.leftAtOnce = kStoreLeftAtOnce;
  // All five options are repeated because the parser requires each of them. An empty serial number
  // stays as an entry of its own, so --serial still has its value.
  write.recovery = {"calibration",
                    "set-info",
                    "--force-units",
                    args.forceUnits,
                    "--distance-units",
                    args.distanceUnits,
                    "--counts-per-force",
                    Shortest(args.countsPerForce),
                    "--counts-per-torque",
                    Shortest(args.countsPerTorque),
                    "--serial",
                    args.serial};
  Controller& c = session.OpenToStore();
  RequireGeneration(c);
  return RunLongWrite(session, c, write, [&] {
    c.SetCalibrationInfo(args.forceUnits, args.distanceUnits, args.countsPerForce,
                         args.countsPerTorque, args.serial);
    Note("calibration information stored for tool frame " + FrameText(c) +
         AndSerialNote(c, args.serial, false));
    return 0;
  });
}

// Everything is read from the controller before the first output, so an error while reading ends
// the command without a half-printed result. It runs without RunLongWrite.
int RunShowCalibration(Session& session) {
  Controller& c = session.Open();
  RequireGeneration(c);
  const FrameCalibration calibration = FrameCalibration::Read(c);
  std::array<std::array<double, 8>, 6> matrix{};
  for (std::int16_t row = 0; row < 6; ++row) {
    for (std::int16_t col = 0; col < 8; ++col) {
      // One call for each element, 6 x 8 = 48 in all. The controller takes 16-bit indexes and
      // std::array takes size_t, hence the casts.
      matrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] =
          c.calibrationMatrix(row, col);
    }
  }
  const std::int16_t thermistor = c.thermistorValue();

  if (session.Json()) {
    Json out = Json::MakeObject();
    calibration.AddTo(out);
    Json rows = Json::MakeArray();
    for (const auto& row : matrix) {
      Json values = Json::MakeArray();
      // The JSON form carries the elements as doubles, whereas the table below passes them through
      // Fixed with 6.
      for (double v : row) values.Push(v);
      rows.Push(std::move(values));
    }
    out.Set("calibration_matrix", std::move(rows));
    out.Set("thermistor_value", static_cast<int>(thermistor));
    PrintJson(out);
    return 0;
  }
  auto fields = calibration.Fields();
  fields.push_back({"Thermistor", std::to_string(thermistor)});
  PrintFields(fields);
  PrintMatrix("Calibration matrix (rows FX..TZ, columns gauges 0..7):", [&](std::int16_t row,
                                                                            std::int16_t col) {
    return Fixed(matrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)], 6);
  });
  return 0;
}

}  // namespace

// Callbacks fire while the command line is parsed, before a session is at hand, so they only set
// the action. CLI11 keeps references to the option variables, which therefore live in shared
// pointers that the callbacks hold after this function returns. The Cli is captured by reference
// and must outlive the parse.
void AddCalibrationCommands(CLI::App& app, Cli& cli) {
  CLI::App* calibration = app.add_subcommand(
      "calibration",
      "Download a calibration file, verify the calibration, store and show the calibration "
      "information");
  // Exactly one subcommand is needed, so `calibration` alone is refused by the parser.
  calibration->require_subcommand(1);

  auto download = std::make_shared<DownloadArgs>();
  CLI::App* sub = calibration->add_subcommand(
      "download",
      "Download a calibration file into the controller, store its calibration information, "
      "restart the controller and verify it; exit status 0 only when the transfer and the "
      "verification passed");
  sub->add_option("FILE", download->file, "Calibration file (.dat)")
      ->required()
      ->check(ExistingFile());
  sub->add_option("--frame", download->frame,
                  "Tool frame to download into (default -1: the frame the file names)")
      ->check(CLI::Range(-1, 255));
  sub->add_option("--encoding", download->encoding,
                  "Matrix encoding: auto (16-bit when the controller and the file's default "
                  "resolution allow it), 12 or 16")
      ->check(CLI::IsMember({"auto", "12", "16"}));
  sub->callback([&cli, download] {
    // The action takes its own copy of the pointer, so the arguments stay alive even if the
    // application object is gone when it runs.
    cli.action = [download](Session& session) { return RunDownload(session, *download); };
  });

  auto verifyFile = std::make_shared<std::string>();
  CLI::App* verify = calibration->add_subcommand(
      "verify",
      "Compare the controller's calibration with a calibration file; exit status 0 only when "
      "every value matches");
  verify->add_option("FILE", *verifyFile, "Calibration file (.dat)")
      ->required()
      ->check(ExistingFile());
  verify->callback([&cli, verifyFile] {
    cli.action = [verifyFile](Session& session) { return RunVerify(session, *verifyFile); };
  });

  auto storeFile = std::make_shared<std::string>();
  CLI::App* store = calibration->add_subcommand(
      "store",
      "Store the calibration information of a calibration file (counts per unit, units, serial "
      "number) for the active tool frame, without its matrix");
  store->add_option("FILE", *storeFile, "Calibration file (.dat)")
      ->required()
      ->check(ExistingFile());
  store->callback([&cli, storeFile] {
    cli.action = [storeFile](Session& session) { return RunStore(session, *storeFile); };
  });

  auto info = std::make_shared<InfoArgs>();
  CLI::App* setInfo = calibration->add_subcommand(
      "set-info",
      "Store calibration information for the active tool frame. Controllers with firmware 6.0 "
      "or later keep the transducer's serial number that a download set");
  setInfo->add_option("--force-units", info->forceUnits, "Force unit, e.g. N or lbf")
      ->required()
      ->check(FieldText("a force unit", 3, false));
  setInfo->add_option("--distance-units", info->distanceUnits, "Distance unit, e.g. m or in")
      ->required()
      ->check(FieldText("a distance unit", 3, false));
  setInfo->add_option("--counts-per-force", info->countsPerForce, "Counts per force unit")
      ->required()
      ->check(PositiveNumber("a number of counts above zero"));
  setInfo->add_option("--counts-per-torque", info->countsPerTorque, "Counts per torque unit")
      ->required()
      ->check(PositiveNumber("a number of counts above zero"));
  setInfo->add_option("--serial", info->serial, "Transducer serial number")
      ->required()
      ->check(FieldText("a serial number", 7, true));
  setInfo->callback([&cli, info] {
    cli.action = [info](Session& session) { return RunSetInfo(session, *info); };
  });

  CLI::App* show = calibration->add_subcommand(
      "show",
      "Show the calibration the controller holds for the active tool frame: its calibration "
      "information, rated loads, the 6 x 8 calibration matrix and the thermistor reading");
  // RunShowCalibration already has the signature of an action and needs no arguments, so nothing
  // is captured for it.
  show->callback([&cli] { cli.action = RunShowCalibration; });
}

}  // namespace brellix::cli
