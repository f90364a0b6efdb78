// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The error numbers of brellix.h are those the C++ library raises: C cannot include its
// headers, so the build holds the two lists to each other here.
#include "brellix/ErrorNumbers.h"

#include "automation/Error.h"
#include "brellix/brellix.h"

namespace {

namespace errc = brellix::errc;
namespace runtime = automation::runtime;

// Compares pairs of constants while compiling and adds nothing to the program that runs. A number
// changed on one side alone stops the build at its own line, so a C caller's constants keep
// matching the numbers the library throws. Only the pairs written here are compared: a new number
// shared by both lists needs its own line.
static_assert(BRELLIX_E_INVALID_ARGUMENT == runtime::kInvalidArgument);
static_assert(BRELLIX_E_OVERFLOW == runtime::kOverflow);
static_assert(BRELLIX_E_SUBSCRIPT_OUT_OF_RANGE == runtime::kSubscriptOutOfRange);
static_assert(BRELLIX_E_DIVISION_BY_ZERO == runtime::kDivisionByZero);
static_assert(BRELLIX_E_TYPE_MISMATCH == runtime::kTypeMismatch);
static_assert(BRELLIX_E_FILE_NOT_FOUND == runtime::kFileNotFound);
static_assert(BRELLIX_E_DEVICE_IO == runtime::kDeviceIoError);
static_assert(BRELLIX_E_DISK_FULL == runtime::kDiskFull);
static_assert(BRELLIX_E_INPUT_PAST_END_OF_FILE == runtime::kInputPastEndOfFile);
static_assert(BRELLIX_E_PATH_FILE_ACCESS == runtime::kPathFileAccessError);
static_assert(BRELLIX_E_PATH_NOT_FOUND == runtime::kPathNotFound);
static_assert(BRELLIX_E_CANNOT_CREATE_OBJECT == runtime::kCannotCreateObject);
// Compared with errc, unlike the rest of this group, which comes from the automation runtime's
// numbers.
static_assert(BRELLIX_E_MICROCODE_FILE_CHECKSUM == errc::kMicrocodeFileChecksum);

static_assert(BRELLIX_E_OPEN_FAILED == errc::kOpenFailed);
static_assert(BRELLIX_E_OPEN_IN_USE == errc::kOpenInUse);
static_assert(BRELLIX_E_COMMAND_NOT_ALLOWED == errc::kCommandNotAllowed);
static_assert(BRELLIX_E_EMPTY_COMMAND == errc::kEmptyCommand);
static_assert(BRELLIX_E_INVALID_VALUE == errc::kInvalidValue);
static_assert(BRELLIX_E_NOT_RESPONDING == errc::kNotResponding);
static_assert(BRELLIX_E_NO_PORT_OPEN == errc::kNoPortOpen);
static_assert(BRELLIX_E_CHECKSUM_FAILED == errc::kChecksumFailed);
static_assert(BRELLIX_E_STREAMING_NOT_STARTED == errc::kStreamingNotStarted);
static_assert(BRELLIX_E_CALIBRATION_INFO == errc::kCalibrationInfo);
static_assert(BRELLIX_E_MICROCODE_CORRUPT == errc::kMicrocodeCorrupt);
static_assert(BRELLIX_E_NO_16BIT_DOWNLOADS == errc::kNo16BitDownloads);
static_assert(BRELLIX_E_NVRAM_CORRUPTED == errc::kNvramCorrupted);
static_assert(BRELLIX_E_RECORD_SHAPE == errc::kRecordShape);
static_assert(BRELLIX_E_CALFILE_NOT_ACCEPTED == errc::kCalFileNotAccepted);
static_assert(BRELLIX_E_FW_COMMAND_FAILED == errc::kFwCommandFailed);
static_assert(BRELLIX_E_MICROCODE_SILENT == errc::kMicrocodeSilent);
static_assert(BRELLIX_E_UPLOAD_LOG_FAILED == errc::kUploadLogFailed);
static_assert(BRELLIX_E_CALINFO_NOT_STORED == errc::kCalInfoNotStored);
static_assert(BRELLIX_E_DEVICE_GONE == errc::kDeviceGone);
static_assert(BRELLIX_E_INTERRUPTED == errc::kInterrupted);
// The macro and FromController each compute a number from a controller code, so they are compared
// at sample codes instead of through a named constant. A different offset on either side would
// fail both lines.
static_assert(BRELLIX_E_CONTROLLER(11) == errc::FromController(11));
static_assert(BRELLIX_E_CONTROLLER(150) == errc::FromController(150));

// The interface's own number is none the controller can report (its codes reach 2470 + 150).
static_assert(BRELLIX_E_BUFFER_TOO_SMALL == errc::Number(2700));
// With 150 as the highest code the controller range ends at 2470 + 150 = 2620, below 2700. If the
// controller gains higher codes, the 150 here has to rise with them, since this line tests that
// one code and not the range.
static_assert(BRELLIX_E_BUFFER_TOO_SMALL > errc::FromController(150));

}  // namespace
