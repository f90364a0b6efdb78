#include "dashboard/Uploads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "automation/Error.h"

namespace brellix::cli::dashboard {
namespace {

[[noreturn]] void Failed(const std::string& what) {
  throw automation::Error(automation::runtime::kPathFileAccessError,
                          what + ": " + std::strerror(errno));
}

}  // namespace

std::string SafeFileName(const std::string& name) {
  std::string base =
      name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
  std::string safe;
  for (char c : base) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-' || c == '_';
    if (ok) safe += c;
  }
  while (!safe.empty() && safe.front() == '.') safe.erase(0, 1);
  if (safe.size() > 100) safe = safe.substr(safe.size() - 100);
  return safe.empty() ? "upload" : safe;
}

Uploads::~Uploads() {
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string Uploads::Save(const std::string& name, const std::string& content) {
  std::lock_guard lock(mutex_);
  if (folder_.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brellix-dashboard-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) Failed("Cannot make a folder for uploaded files");
    folder_ = buffer.data();
  }
  // A folder per upload keeps the name as the page gave it without two uploads colliding.
  std::string dir = folder_ + "/" + std::to_string(++count_);
  if (::mkdir(dir.c_str(), 0700) != 0) Failed("Cannot make " + dir);
  std::string path = dir + "/" + SafeFileName(name);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) Failed("Cannot write " + path);
  std::size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int saved = errno;
      ::close(fd);
      errno = saved;
      Failed("Cannot write " + path);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) Failed("Cannot write " + path);
  return path;
}

}  // namespace brellix::cli::dashboard
