// calibration download, calibration verify: a calibration file into the controller, and the
// controller's calibration checked against a file.
#include <memory>

#include "Commands.h"
#include "Output.h"
#include "TransferOutcome.h"

namespace brellix::cli {
namespace {

struct DownloadArgs {
  std::string file;
  int frame = -1;
  std::string encoding = "auto";
};

// Prints the result (JSON with --json) and returns the exit status: 0 only when the transfer,
// if there was one, and the verification passed. A verification that fails says which value.
int Finish(Session& session, const std::string& file, const CalibrationResult& outcome,
           bool transferred) {
  if (session.Json()) PrintJson(CalibrationResultJson(file, outcome));
  const TransferOutcome said = CalibrationOutcome(file, outcome, transferred);
  Note(said.text);
  return said.succeeded ? 0 : 1;
}

int RunDownload(Session& session, const DownloadArgs& args) {
  Controller& c = session.Open();
  RequireGeneration(c);
  const auto frame = static_cast<std::int16_t>(args.frame);
  if (args.encoding == "12") {
    c.Download12BitMatrix(args.file, frame);
  } else if (args.encoding == "16") {
    c.Download16BitMatrix(args.file, frame);
  } else {
    c.DownloadMatrix(args.file, frame);
  }
  return Finish(session, args.file, c.LastCalibrationResult(), true);
}

int RunVerify(Session& session, const std::string& file) {
  Controller& c = session.Open();
  RequireGeneration(c);
  c.VerifyCalibration(file);
  return Finish(session, file, c.LastCalibrationResult(), false);
}

}  // namespace

void AddCalibrationCommands(CLI::App& app, Cli& cli) {
  CLI::App* calibration =
      app.add_subcommand("calibration", "Download a calibration file, verify the calibration");
  calibration->require_subcommand(1);

  auto download = std::make_shared<DownloadArgs>();
  CLI::App* sub = calibration->add_subcommand(
      "download",
      "Download a calibration file into the controller, store its calibration information, "
      "restart the controller and verify it; exit status 0 only when the transfer and the "
      "verification passed");
  sub->add_option("FILE", download->file, "Calibration file (.dat)")
      ->required()
      ->check(CLI::ExistingFile);
  sub->add_option("--frame", download->frame,
                  "Tool frame to download into (default -1: the frame the file names)")
      ->check(CLI::Range(-1, 255));
  sub->add_option("--encoding", download->encoding,
                  "Matrix encoding: auto (16-bit when the controller and the file's default "
                  "resolution allow it), 12 or 16")
      ->check(CLI::IsMember({"auto", "12", "16"}));
  sub->callback([&cli, download] {
    cli.action = [download](Session& session) { return RunDownload(session, *download); };
  });

  auto verifyFile = std::make_shared<std::string>();
  CLI::App* verify = calibration->add_subcommand(
      "verify",
      "Compare the controller's calibration with a calibration file; exit status 0 only when "
      "every value matches");
  verify->add_option("FILE", *verifyFile, "Calibration file (.dat)")
      ->required()
      ->check(CLI::ExistingFile);
  verify->callback([&cli, verifyFile] {
    cli.action = [verifyFile](Session& session) { return RunVerify(session, *verifyFile); };
  });
}

}  // namespace brellix::cli
