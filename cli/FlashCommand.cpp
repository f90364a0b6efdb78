// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// flash: the controller's microcode from a Motorola S-record file, or a check of such a file.
#include <cstdio>
#include <memory>

#include "Commands.h"
#include "NumberChecks.h"
#include "Output.h"
#include "PlatformHelp.h"
#include "Recovery.h"
#include "TransferOutcome.h"
#include "brellix/MicrocodeCheck.h"
#include "brellix/UploadLogFolder.h"

namespace brellix::cli {
namespace {

// Filled while the command line is parsed and read when the action runs.
struct FlashOptions {
  std::string file;
  bool check = false;
  std::string logDir;
};

// "0x", at most eight digits and the ending null take 11 of the 16 bytes; 16384 gives "0x4000".
std::string HexAddress(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", address);
  return text;
}

int RunCheck(Session& session, const FlashOptions& options) {
  const MicrocodeCheck check = CheckMicrocode(options.file);
  if (session.Json()) {
    Json out = Json::MakeObject();
    out.Set("file", options.file);
    out.Set("records", static_cast<long long>(check.records));
    out.Set("skipped_bytes", static_cast<long long>(check.skippedBytes));
    Json blocks = Json::MakeArray();
    for (const auto& block : check.blocks) {
      Json b = Json::MakeObject();
      b.Set("code", block.code);
      b.Set("base", static_cast<long long>(block.base));
      b.Set("address", HexAddress(block.base));
      b.Set("file_bytes", static_cast<long long>(block.fileBytes));
      b.Set("checksum", block.checksum);
      blocks.Push(std::move(b));
    }
    out.Set("blocks", std::move(blocks));
    PrintJson(out);
    return 0;
  }
  std::string table = "block  address  file bytes  checksum\n";
  for (const auto& block : check.blocks) {
    char line[64];
    std::snprintf(line, sizeof line, "%-5s  %-7s  %10u  %s\n", block.code.c_str(),
                  HexAddress(block.base).c_str(), block.fileBytes, block.checksum.c_str());
    table += line;
  }
  // Through the output, which fails the command (error 57) when the table cannot be written.
  PrintText(table);
  std::string summary = options.file + ": " + std::to_string(check.records) + " data records, " +
                        std::to_string(check.blocks.size()) + " blocks in the order written";
  if (check.skippedBytes > 0) {
    summary += "; " + std::to_string(check.skippedBytes) + " bytes below 0x4000 are not written";
  }
  Note(summary);
  return 0;
}

int RunFlash(Session& session, const FlashOptions& options) {
  if (!options.logDir.empty()) SetUploadLogFolder(options.logDir);
  // The file is read and checked before the port opens: a file the update would refuse is
  // refused before the warning is asked, and before the restart of opening drops the bias.
  CheckMicrocode(options.file);
  Controller& c = session.Open();
  // A controller whose update stopped after its microcode was erased runs only its boot loader,
  // which the restart's repair updates; one stopped before that can take the update again.
  std::vector<std::string> repair = {"--repair-file", options.file, "--yes", "reset"};
  std::vector<std::string> again = {"flash", options.file, "--yes"};
  if (!options.logDir.empty()) {
    for (auto* words : {&repair, &again}) {
      words->insert(words->end(), {"--log-dir", options.logDir});
    }
  }
  LongWrite write;
  write.leftAtOnce =
      "the microcode update was left halfway: the controller's microcode may be "
      "incomplete, and then it starts only its boot loader";
  write.recovery = repair;
  write.recoveryAfterStop = [&c, repair, again] {
    return c.LastFlashResult().uploadLog.empty() ? again : repair;
  };
  const int stopped = RunLongWrite(session, c, write, [&] {
    c.FlashMicrocode(options.file);
    return 0;
  });
  if (stopped != 0) return stopped;
  const FlashResult& result = c.LastFlashResult();
  if (session.Json()) PrintJson(FlashResultJson(result));
  const TransferOutcome said = FlashOutcome(result);
  if (!result.confirmed) {
    Note(said.text + " (--yes answers the warning)");
  } else if (!said.succeeded) {
    Note(said.text + ". Upload log: " + result.uploadLog);
  } else {
    Note(said.text + "; a restart runs it. Upload log: " + result.uploadLog);
  }
  return said.succeeded ? 0 : 1;
}

}  // namespace

void AddFlashCommand(CLI::App& app, Cli& cli) {
  auto options = std::make_shared<FlashOptions>();
  CLI::App* flash = app.add_subcommand(
      "flash",
      "Write the controller's microcode from a Motorola S-record file (.mot), block by block "
      "with echo checks and a read-back of each, after a warning to confirm (--yes); exit "
      "status 0 only when every block read back equal. --check only reads the file and lists "
      "the blocks, without a port. A controller whose microcode is corrupt is updated by the "
      "restart's repair instead: brellix --repair-file FILE --yes reset");
  flash->add_option("FILE", options->file, "The S-record file")->required()->check(ExistingFile());
  flash->add_flag("--check", options->check,
                  "Read and check the file and list the blocks an update would write (code, "
                  "address, bytes from the file, checksum of its FW line); no port is opened");
  flash
      ->add_option("--log-dir", options->logDir,
                   "The folder of the upload log uploadLog.txt (default: " +
                       DefaultLogFolderHelp() + ", made when missing)")
      ->check(ExistingFolder());
  flash->callback([&cli, options] {
    cli.action = [options](Session& session) {
      return options->check ? RunCheck(session, *options) : RunFlash(session, *options);
    };
  });
}

}  // namespace brellix::cli
