// calibration download, calibration verify: a calibration file into the controller, and the
// controller's calibration checked against a file.
#include <memory>

#include "Commands.h"
#include "Output.h"

namespace brellix::cli {
namespace {

struct DownloadArgs {
  std::string file;
  int frame = -1;
  std::string encoding = "auto";
};

// Why a transfer failed, in one line: the last note the library left in the log, with what the
// controller sent after it.
std::string TransferReason(const std::string& log) {
  const std::size_t open = log.rfind('[');
  const std::size_t close = log.find(']', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) {
    return "a byte did not come back as it was sent";
  }
  std::string words;
  for (char c : log.substr(close + 1)) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\r' || c == '\n') {
      if (!words.empty() && words.back() != ' ') words += ' ';
    } else if (b >= 0x20 && b < 0x7F) {
      words += c;
    }
  }
  while (!words.empty() && (words.back() == ' ' || words.back() == '>')) words.pop_back();
  if (words.size() > 100) words = words.substr(0, 100) + "...";
  const std::string note = log.substr(open + 1, close - open - 1);
  return words.empty() ? note : note + ": \"" + words + "\"";
}

// Prints the result (JSON with --json) and returns the exit status: 0 only when the transfer,
// if there was one, and the verification passed. A verification that fails says which value.
int Finish(Session& session, const std::string& file, const CalibrationResult& outcome,
           bool transferred) {
  if (session.Json()) {
    Json out = Json::MakeObject();
    out.Set("file", file);
    out.Set("transfer_failed", outcome.transferFailed);
    out.Set("transfer_log", outcome.transferLog);
    out.Set("verified", outcome.verified);
    out.Set("first_mismatch", outcome.firstMismatch);
    PrintJson(out);
  }
  if (transferred && outcome.transferFailed) {
    std::string text =
        "the transfer of " + file + " failed: " + TransferReason(outcome.transferLog);
    if (!outcome.verified) text += "; the verification then failed: " + outcome.firstMismatch;
    Note(text);
    return 1;
  }
  if (!outcome.verified) {
    Note("the verification of " + file + " failed: " + outcome.firstMismatch);
    return 1;
  }
  Note(file + (transferred ? " downloaded and verified" : " verified"));
  return 0;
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
