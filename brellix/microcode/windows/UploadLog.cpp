// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The upload log on Windows: a new file beside the log, written through the C run-time's
// descriptors, moved over the log of the update before once it is whole.
#include "microcode/UploadLog.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "automation/TemporaryFiles.h"
#include "automation/WindowsText.h"
#include "brellix/UploadLogFolder.h"
#include "link/Errors.h"

namespace brellix::microcode {
namespace {

// A new file of the folder that nobody else has, or -1 with errno set.
int CreateTemporary(const std::filesystem::path& folder, std::string& path) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = std::string(kTemporaryPrefix) + std::to_string(GetCurrentProcessId()) +
                             "." + std::to_string(GetTickCount64() % 100000) + "." +
                             std::to_string(counter.fetch_add(1));
    const std::filesystem::path candidate = folder / automation::Widen(name);
    int fd = -1;
    const errno_t error =
        _wsopen_s(&fd, candidate.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                  _SH_DENYWR, _S_IREAD | _S_IWRITE);
    if (error == 0) {
      path = automation::Narrow(candidate.wstring());
      return fd;
    }
    if (error != EEXIST) {
      errno = error;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

UploadLog::UploadLog(const std::string& folder)
    : path_(automation::Narrow(
          (std::filesystem::path(automation::Widen(folder)) / kUploadLogName).wstring())) {
  // What an update that was killed left of its log goes; the log it had kept stays.
  automation::RemoveStaleTemporaries(std::filesystem::path(automation::Widen(folder)),
                                     kTemporaryPrefix, 0, "");
  fd_ = CreateTemporary(std::filesystem::path(automation::Widen(folder)), temporary_);
  if (fd_ < 0) {
    temporary_.clear();
    throw errors::UploadLogFailed(
        path_, "could not be created: " + std::string(std::strerror(errno)) + "; nothing was sent");
  }
}

void UploadLog::Discard() {
  if (!temporary_.empty()) _wunlink(automation::Widen(temporary_).c_str());
  temporary_.clear();
}

void UploadLog::Keep() {
  const DWORD attributes = GetFileAttributesW(automation::Widen(path_).c_str());
  // Invalid attributes, as when no log exists yet, pass. A folder could not be replaced by the
  // move, and finding it here stops the update before the controller is in its update mode.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw errors::UploadLogFailed(
        path_,
        "could not be created: a folder stands in its place; the update stopped before "
        "\"FU\"");
  }
  keep_ = true;
}

long UploadLog::WriteSome(const char* data, std::size_t size) {
  // _write takes an unsigned count; an entry is far below the limit, a larger one goes in parts.
  const auto count = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
  return _write(fd_, data, count);
}

void UploadLog::CloseFile() {
  _close(fd_);
  fd_ = -1;
}

std::string UploadLog::PutInPlace() {
  std::string why;
  // Flushes the file's contents to disk before the move, so that the log's name never points at
  // data still waiting to be written.
  if (_commit(fd_) != 0) why = std::strerror(errno);
  if (_close(fd_) != 0 && why.empty()) why = std::strerror(errno);
  // Cleared whatever _close returned, so that neither Close nor the destructor closes the
  // descriptor a second time.
  fd_ = -1;
  const std::wstring from = automation::Widen(temporary_);
  const std::wstring to = automation::Widen(path_);
  // The file has to be closed by now, or the move would be refused. Write-through makes the call
  // return after the move has reached the disk. Its error comes from GetLastError, not errno.
  if (why.empty() &&
      !MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    why = automation::SystemErrorText(GetLastError());
  }
  if (!why.empty()) {
    Discard();
    return why;
  }
  temporary_.clear();
  return {};
}

}  // namespace brellix::microcode
