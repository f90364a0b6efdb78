// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Calibration download and verification, and the microcode update: each with its result, the
// texts of that result, and the host's progress callback for the time it runs.
#include "Handles.h"

using brellix::c::GiveText;
using brellix::c::HostUserInterface;
using brellix::c::OnController;
using brellix::c::Required;
using brellix::c::RequiredText;

namespace {

// Turns the flags into the 1 or 0 of the C struct. succeeded is the library's own verdict from
// Succeeded(), not worked out here from the other two, so it must not be replaced by a test of
// them.
void Give(const brellix::CalibrationResult& from, brellix_calibration_result* to) {
  to->transfer_failed = from.transferFailed ? 1 : 0;
  to->verified = from.verified ? 1 : 0;
  to->succeeded = from.Succeeded() ? 1 : 0;
}

// Narrows the size to the int32_t that the C struct uses for its counts.
std::int32_t Count(const std::vector<std::string>& list) {
  return static_cast<std::int32_t>(list.size());
}

// Puts a comma before an item only when text already holds something, so "a" and "b" give "a,b", a
// single item has no comma, and an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& item : list) text += (text.empty() ? "" : ",") + item;
  return text;
}

}  // namespace

extern "C" {

brellix_status brellix_download(brellix_controller* controller, const char* path,
                                int16_t tool_frame, int32_t matrix_bits,
                                brellix_progress_fn progress, void* user,
                                brellix_calibration_result* result) {
  return OnController(controller, "brellix_download", [&](brellix_controller& h) {
    constexpr const char* kFunction = "brellix_download";
    const std::string file = RequiredText(path, kFunction, "path");
    // Checked before the transfer, so a missing result struct is found while nothing has been
    // downloaded yet.
    Required(result, kFunction, "result");
    // Refuses any other width before the transfer starts: 14, for example, fails here and does not
    // fall through to the last branch below, which lets the controller choose.
    if (matrix_bits != BRELLIX_MATRIX_CHOOSE && matrix_bits != BRELLIX_MATRIX_12BIT &&
        matrix_bits != BRELLIX_MATRIX_16BIT) {
      throw brellix::c::InvalidArgument(
          kFunction, "matrix_bits is 0, 12 or 16, not " + std::to_string(matrix_bits));
    }
    // Installed after the checks and removed when the lambda ends, also when the transfer throws.
    // Without that, a later transfer could call a callback whose user data is gone.
    HostUserInterface::ProgressScope scope(*h.ui, progress, user);
    if (matrix_bits == BRELLIX_MATRIX_12BIT) {
      h.controller->Download12BitMatrix(file, tool_frame);
    } else if (matrix_bits == BRELLIX_MATRIX_16BIT) {
      h.controller->Download16BitMatrix(file, tool_frame);
    } else {
      h.controller->DownloadMatrix(file, tool_frame);
    }
    // Reached only if the transfer returned normally; if it threw, *result keeps what the caller
    // had in it. A normal return can still carry transfer_failed, so a host has to look at the
    // result as well as the status.
    Give(h.controller->LastCalibrationResult(), result);
  });
}

brellix_status brellix_verify(brellix_controller* controller, const char* path,
                              brellix_progress_fn progress, void* user,
                              brellix_calibration_result* result) {
  return OnController(controller, "brellix_verify", [&](brellix_controller& h) {
    const std::string file = RequiredText(path, "brellix_verify", "path");
    Required(result, "brellix_verify", "result");
    HostUserInterface::ProgressScope scope(*h.ui, progress, user);
    h.controller->VerifyCalibration(file);
    // Verification reports through the same LastCalibrationResult as a download, so a host that
    // wants the texts of a download should fetch them before it verifies.
    Give(h.controller->LastCalibrationResult(), result);
  });
}

// Meant for a second thread while another call is at work, so it touches nothing but the
// controller's Interrupt. The host must make sure that the handle is not destroyed meanwhile.
brellix_status brellix_interrupt(brellix_controller* controller) {
  // Not through the handle's error record: another thread may be using the handle.
  if (controller == nullptr) return BRELLIX_E_INVALID_ARGUMENT;
  controller->controller->Interrupt();
  return 0;
}

brellix_status brellix_flash(brellix_controller* controller, const char* path,
                             brellix_progress_fn progress, void* user,
                             brellix_flash_result* result) {
  return OnController(controller, "brellix_flash", [&](brellix_controller& h) {
    const std::string file = RequiredText(path, "brellix_flash", "path");
    Required(result, "brellix_flash", "result");
    HostUserInterface::ProgressScope scope(*h.ui, progress, user);
    h.controller->FlashMicrocode(file);
    const brellix::FlashResult& done = h.controller->LastFlashResult();
    // Filled in a zeroed local and copied over in one go at the end, so the caller's struct is
    // never half written and a field not set here reads as 0.
    brellix_flash_result out{};
    out.confirmed = done.confirmed ? 1 : 0;
    out.completed = done.completed ? 1 : 0;
    out.succeeded = done.Succeeded() ? 1 : 0;
    // The struct carries only the number of blocks; brellix_result_text gives the blocks
    // themselves, joined by commas.
    out.blocks_written = Count(done.blocksWritten);
    out.echo_mismatches = Count(done.echoMismatches);
    out.read_back_differed = Count(done.readBackDiffered);
    *result = out;
  });
}

// Serves both kinds of transfer from the results that the controller keeps, so it can be called
// again with a larger buffer without running the transfer again.
brellix_status brellix_result_text(brellix_controller* controller, int which, char* text,
                                   size_t size, size_t* needed) {
  return OnController(controller, "brellix_result_text", [&](brellix_controller& h) {
    const brellix::CalibrationResult& calibration = h.controller->LastCalibrationResult();
    const brellix::FlashResult& flash = h.controller->LastFlashResult();
    std::string value;
    // The first two texts belong to the calibration result and the other four to the flash result;
    // an unknown number throws and copies nothing.
    switch (which) {
      case BRELLIX_RESULT_TRANSFER_LOG:
        value = calibration.transferLog;
        break;
      case BRELLIX_RESULT_FIRST_MISMATCH:
        value = calibration.firstMismatch;
        break;
      case BRELLIX_RESULT_UPLOAD_LOG:
        value = flash.uploadLog;
        break;
      case BRELLIX_RESULT_BLOCKS_WRITTEN:
        value = Joined(flash.blocksWritten);
        break;
      case BRELLIX_RESULT_ECHO_MISMATCHES:
        value = Joined(flash.echoMismatches);
        break;
      case BRELLIX_RESULT_READ_BACK_DIFFERED:
        value = Joined(flash.readBackDiffered);
        break;
      default:
        throw brellix::c::InvalidArgument("brellix_result_text",
                                          "no text " + std::to_string(which));
    }
    GiveText(h, std::move(value), text, size, needed);
  });
}

}  // extern "C"
