// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

#include "Json.h"
#include "brellix/CalibrationResult.h"
#include "brellix/FlashResult.h"

namespace brellix::cli {

// What a long transfer came to, for the person who asked for it: whether it did all it should
// and one sentence that says so, or says what went wrong.
struct TransferOutcome {
  bool succeeded = false;
  std::string text;
};

// A download (`transferred`) or a verification of `file`: "FILE downloaded and verified", "the
// transfer of FILE failed: byte 0x33 of matrix entry (1,1) was refused with NAK: \"E106
// Download aborted\"; the verification then failed: ...", "the verification of FILE failed: ...".
TransferOutcome CalibrationOutcome(const std::string& file, const CalibrationResult& result,
                                   bool transferred);
// {"file", "transfer_failed", "transfer_log", "verified", "first_mismatch"}.
Json CalibrationResultJson(const std::string& file, const CalibrationResult& result);

// A microcode update, without what comes next (a restart, the upload log): "microcode update
// declined; nothing was sent", "microcode written: 4 blocks, each read back equal", "microcode
// written, but block(s) 0400 did not read back equal; the controller may not start".
TransferOutcome FlashOutcome(const FlashResult& result);
// {"confirmed", "completed", "succeeded", "blocks_written", "echo_mismatches",
//  "read_back_differed", "upload_log"}.
Json FlashResultJson(const FlashResult& result);

}  // namespace brellix::cli
