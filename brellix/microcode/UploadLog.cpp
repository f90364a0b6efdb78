#include "microcode/UploadLog.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "brellix/UploadLogFolder.h"
#include "link/Errors.h"
#include "link/UnlockMask.h"

namespace brellix::microcode {

UploadLog::UploadLog(const std::string& folder)
    : path_((std::filesystem::path(folder) / kUploadLogName).string()) {
  std::string pattern = (std::filesystem::path(folder) / ".uploadLog.txt.XXXXXX").string();
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    throw errors::UploadLogFailed(
        path_, "could not be created: " + std::string(std::strerror(errno)) + "; nothing was sent");
  }
  temporary_ = pattern;
  ::fchmod(fd_, 0644);  // a log to read, like any file the user writes
}

UploadLog::~UploadLog() {
  if (fd_ >= 0) ::close(fd_);
  if (!placed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void UploadLog::PutInPlace() {
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    throw errors::UploadLogFailed(path_,
                                  "could not be created: " + std::string(std::strerror(errno)) +
                                      "; the update stopped before \"FU\"");
  }
  placed_ = true;
}

void UploadLog::Entry(std::string_view label, std::string_view payload) {
  std::string entry = "\r" + std::string(label) + "\r\n" + MaskUnlockCode(payload) + "\r\n";
  std::size_t done = 0;
  while (done < entry.size() && writeError_.empty()) {
    ssize_t n = ::write(fd_, entry.data() + done, entry.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeError_ = n < 0 ? std::strerror(errno) : "nothing was written";
      break;
    }
    done += static_cast<std::size_t>(n);
  }
}

void UploadLog::Close() {
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && writeError_.empty()) writeError_ = std::strerror(errno);
    fd_ = -1;
  }
  if (!writeError_.empty()) {
    throw errors::UploadLogFailed(
        path_, "could not be written: " + writeError_ + "; the update itself went on to its end");
  }
}

}  // namespace brellix::microcode
