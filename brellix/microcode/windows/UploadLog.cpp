// The upload log on Windows: a new file beside the log, written through the C run-time's
// descriptors, moved over the log of the update before once the update starts.
#include "microcode/UploadLog.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "automation/WindowsText.h"
#include "brellix/UploadLogFolder.h"
#include "link/Errors.h"
#include "link/UnlockMask.h"

namespace brellix::microcode {
namespace {

// A new file of the folder that nobody else has, or -1 with errno set.
int CreateTemporary(const std::filesystem::path& folder, std::string& path) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = ".uploadLog.txt." + std::to_string(GetCurrentProcessId()) + "." +
                             std::to_string(GetTickCount64() % 100000) + "." +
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
  fd_ = CreateTemporary(std::filesystem::path(automation::Widen(folder)), temporary_);
  if (fd_ < 0) {
    temporary_.clear();
    throw errors::UploadLogFailed(
        path_, "could not be created: " + std::string(std::strerror(errno)) + "; nothing was sent");
  }
}

UploadLog::~UploadLog() {
  if (fd_ >= 0) _close(fd_);
  if (!placed_ && !temporary_.empty()) _wunlink(automation::Widen(temporary_).c_str());
}

void UploadLog::PutInPlace() {
  // The log is still open for writing: Windows moves an open file when it was opened with
  // sharing for deletion, which the C run-time does not ask for, so the log is reopened.
  _close(fd_);
  fd_ = -1;
  const std::wstring from = automation::Widen(temporary_);
  const std::wstring to = automation::Widen(path_);
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw errors::UploadLogFailed(
        path_, "could not be created: " + automation::SystemErrorText(GetLastError()) +
                   "; the update stopped before \"FU\"");
  }
  placed_ = true;
  const errno_t error =
      _wsopen_s(&fd_, to.c_str(), _O_WRONLY | _O_APPEND | _O_BINARY | _O_NOINHERIT, _SH_DENYWR,
                _S_IREAD | _S_IWRITE);
  if (error != 0) {
    fd_ = -1;
    throw errors::UploadLogFailed(path_,
                                  "could not be created: " + std::string(std::strerror(error)) +
                                      "; the update stopped before \"FU\"");
  }
}

void UploadLog::Entry(std::string_view label, std::string_view payload) {
  std::string entry = "\r" + std::string(label) + "\r\n" + MaskUnlockCode(payload) + "\r\n";
  std::size_t done = 0;
  while (done < entry.size() && writeError_.empty()) {
    if (fd_ < 0) {
      writeError_ = "the log is not open";
      break;
    }
    const int n = _write(fd_, entry.data() + done, static_cast<unsigned>(entry.size() - done));
    if (n <= 0) {
      writeError_ = n < 0 ? std::strerror(errno) : "nothing was written";
      break;
    }
    done += static_cast<std::size_t>(n);
  }
}

void UploadLog::Close() {
  if (fd_ >= 0) {
    if (_close(fd_) != 0 && writeError_.empty()) writeError_ = std::strerror(errno);
    fd_ = -1;
  }
  if (!writeError_.empty()) {
    throw errors::UploadLogFailed(
        path_, "could not be written: " + writeError_ + "; the update itself went on to its end");
  }
}

}  // namespace brellix::microcode
