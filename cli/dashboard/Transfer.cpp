// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/Transfer.h"

#include <stdexcept>

#include "Session.h"
#include "TransferOutcome.h"
#include "brellix/MicrocodeCheck.h"

namespace brellix::cli::dashboard {
namespace {

// Runs a calibration download, a verification or a microcode update on a controller and turns the
// outcome into a report for the page. RunTransfer picks the library call by the request's kind,
// then reads the result the controller keeps of its last operation. A single table ties each kind
// to its short name and to the words used in messages, and the lookups in both directions walk it.
struct TransferNameEntry {
  TransferKind kind;
  const char* name;
  const char* words;
};
constexpr TransferNameEntry kTransferNames[] = {
    {TransferKind::kDownload, "download", "a calibration download"},
    {TransferKind::kVerify, "verify", "a calibration verification"},
    {TransferKind::kFlash, "flash", "a microcode update"},
};

// Must follow the download or verification directly, since it reads whatever calibration result
// the controller holds last; `transferred` is true after a download and false after a
// verification.
TransferReport Calibration(Controller& c, const std::string& name, bool transferred) {
  const CalibrationResult& result = c.LastCalibrationResult();
  const TransferOutcome said = CalibrationOutcome(name, result, transferred);
  return {said.succeeded, said.text, CalibrationResultJson(name, result), false};
}

}  // namespace

// The match is exact: "flash" gives kFlash, while "Flash" or an empty name gives no value.
std::optional<TransferKind> ParseTransfer(const std::string& name) {
  for (const auto& entry : kTransferNames) {
    if (name == entry.name) return entry.kind;
  }
  return std::nullopt;
}

const char* TransferName(TransferKind kind) {
  for (const auto& entry : kTransferNames) {
    if (entry.kind == kind) return entry.name;
  }
  return "";
}

const char* TransferWords(TransferKind kind) {
  for (const auto& entry : kTransferNames) {
    if (entry.kind == kind) return entry.words;
  }
  return "";
}

TransferReport RunTransfer(Controller& c, const TransferRequest& request) {
  const std::string& path = request.file->Path();
  const std::string& name = request.file->GivenName();
  switch (request.kind) {
    case TransferKind::kDownload: {
      RequireGeneration(c);
      const auto frame = static_cast<std::int16_t>(request.frame);
      if (request.encoding == "12") {
        c.Download12BitMatrix(path, frame);
      } else if (request.encoding == "16") {
        c.Download16BitMatrix(path, frame);
      } else {
        // Every encoding other than "12" and "16" ends up here, "auto" included.
        c.DownloadMatrix(path, frame);
      }
      return Calibration(c, name, true);
    }
    case TransferKind::kVerify:
      RequireGeneration(c);
      c.VerifyCalibration(path);
      return Calibration(c, name, false);
    case TransferKind::kFlash: {
      // A file the update would refuse is refused here, before its warning is asked.
      CheckMicrocode(path);
      c.FlashMicrocode(path);
      // Reached only when the update returned. If it threw, no report is made here, and
      // Station::PerformTransfer fetches the flash result itself.
      const FlashResult& result = c.LastFlashResult();
      const TransferOutcome said = FlashOutcome(result);
      TransferReport report{said.succeeded, said.text, FlashResultJson(result), false};
      if (!result.uploadLog.empty()) report.text += ". Upload log: " + result.uploadLog;
      return report;
    }
  }
  // Each kind returns from the switch, so only a value outside the enum arrives here.
  throw std::logic_error("no such transfer");
}

}  // namespace brellix::cli::dashboard
