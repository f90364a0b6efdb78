// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The upload log's entries and its end, the same on every system; how its file is made, written,
// closed and put in place is each system's own (posix/UploadLog.cpp, windows/UploadLog.cpp).
#include "microcode/UploadLog.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "link/Errors.h"
#include "link/UnlockMask.h"

namespace brellix::microcode {

UploadLog::~UploadLog() {
  if (fd_ >= 0 && keep_ && writeError_.empty() && PutInPlace().empty()) return;
  if (fd_ >= 0) CloseFile();
  Discard();
}

void UploadLog::Entry(std::string_view label, std::string_view payload) {
  const std::string entry = "\r" + std::string(label) + "\r\n" + MaskUnlockCode(payload) + "\r\n";
  std::size_t done = 0;
  while (done < entry.size() && writeError_.empty()) {
    const long n = WriteSome(entry.data() + done, entry.size() - done);
    if (n <= 0) {
      writeError_ = n < 0 ? std::strerror(errno) : "nothing was written";
      break;
    }
    done += static_cast<std::size_t>(n);
  }
}

void UploadLog::Close() {
  if (fd_ < 0) return;
  if (!writeError_.empty() || !keep_) {
    CloseFile();
    Discard();
    if (writeError_.empty()) return;
    throw errors::UploadLogFailed(path_, "could not be written: " + writeError_ +
                                             "; the update itself went on to its end, and the "
                                             "log of the update before stays as it was");
  }
  const std::string why = PutInPlace();
  if (!why.empty()) {
    throw errors::UploadLogFailed(path_, "could not be put in place: " + why +
                                             "; the update itself went on to its end, and the "
                                             "log of the update before stays as it was");
  }
}

}  // namespace brellix::microcode
