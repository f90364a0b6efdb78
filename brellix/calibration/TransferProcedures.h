// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <string>

#include "brellix/ProgressView.h"
#include "calibration/CalTransfer.h"

// The long transfers FormProgress runs. Each shows its steps on `progress` (its label and its
// bar) and yields to the user interface between them.
namespace brellix::calibration {

// Sends transfer.calFile to the controller: the preamble and the unlock code, the matrix as
// echoed and acknowledged binary words, the settings lines, and "RS". A toolFrame of -1 is the
// file's own. A failed byte stops it with transfer.transferError set and what the controller
// sent after it in transfer.transferLog.
void DownloadCalibration(CalTransfer& transfer, ProgressView& progress, std::int16_t toolFrame);

// Compares the controller's dumps with transfer.calFile; true when every value matches. The
// first value that differs is shown in a message box and ends the check.
bool VerifyDownload(CalTransfer& transfer, ProgressView& progress);

// Finds `key` in a dump (any letter case; with atLineStart only where it begins a line) and
// compares the number after it with `expected` rounded to a whole number; `tolerant` lets it
// differ by 1. A failing check shows why.
bool CheckDumpValue(CalTransfer& transfer, const std::string& dump, const std::string& key,
                    double expected, bool tolerant, bool atLineStart = false);

// Writes transfer.calInfoToStore, with its checksum, byte by byte through the memory editor of
// an older controller, at the record of tool frame `frame`. A controller that stops answering
// (or keeps sending something else) ends it with error 2490, saying how far it came.
void WriteCalInfoBytes(CalTransfer& transfer, std::int16_t frame, bool lineFeedsOn,
                       ProgressView& progress);

}  // namespace brellix::calibration
