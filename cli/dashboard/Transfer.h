// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Json.h"
#include "brellix/Controller.h"
#include "dashboard/Uploads.h"

namespace brellix::cli::dashboard {

// The long operations the page may start on a controller, each with a file the page sent.
enum class TransferKind { kDownload, kVerify, kFlash };

// "download", "verify", "flash".
std::optional<TransferKind> ParseTransfer(const std::string& name);
const char* TransferName(TransferKind kind);
// "a calibration download", "a calibration verification", "a microcode update".
const char* TransferWords(TransferKind kind);

// A calibration download (with its matrix encoding and tool frame), a verification or a
// microcode update, and the file it is for.
struct TransferRequest {
  TransferKind kind = TransferKind::kVerify;
  std::shared_ptr<const UploadedFile> file;
  std::string encoding = "auto";  // a download's: auto, 12 or 16
  int frame = -1;                 // a download's tool frame; -1: the one the file names
};

// What the page is told once the operation has ended.
struct TransferReport {
  bool succeeded = false;
  std::string text;  // one sentence: done, or what went wrong
  Json result;       // the library's outcome, with the keys of the commands' --json
  // A microcode update sent something: the controller runs the new microcode only after a
  // restart, and until then answers nothing but the update's own commands. Set by the
  // station, which counts what went over the line.
  bool needsRestart = false;
};

// Runs the request on the controller, on the calling thread; the library's questions and
// progress go to the controller's user interface. Errors of the library reach the caller.
TransferReport RunTransfer(Controller& controller, const TransferRequest& request);

}  // namespace brellix::cli::dashboard
