#include "TextInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "FileErrors.h"
#include "automation/Error.h"

namespace calvex {

namespace {
constexpr std::size_t kBlockSize = 64 * 1024;
}

TextInput TextInput::OpenFile(const std::string& path) {
  // Non-blocking, so that a pipe or a device named by mistake cannot hold the open; only
  // regular files are read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw OpenFailure(errno, path);
  TextInput input(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0) throw ReadFailure(errno);
  if (!S_ISREG(status.st_mode)) {
    throw automation::RuntimeError(automation::runtime::kPathFileAccessError);
  }
  return input;
}

TextInput TextInput::FromText(std::string text) {
  return TextInput(std::move(text));
}

TextInput::TextInput(TextInput&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      buffer(std::move(other.buffer)),
      position(std::exchange(other.position, 0)) {}

TextInput& TextInput::operator=(TextInput&& other) noexcept {
  if (this != &other) {
    Close();
    fd = std::exchange(other.fd, -1);
    buffer = std::move(other.buffer);
    position = std::exchange(other.position, 0);
  }
  return *this;
}

TextInput::~TextInput() {
  Close();
}

void TextInput::Close() noexcept {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

bool TextInput::Refill() {
  if (fd < 0) return false;
  buffer.resize(kBlockSize);
  for (;;) {
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count > 0) {
      buffer.resize(static_cast<std::size_t>(count));
      position = 0;
      return true;
    }
    if (count == 0) {
      buffer.clear();
      position = 0;
      return false;
    }
    if (errno != EINTR) {
      const int error = errno;
      buffer.clear();
      position = 0;
      throw ReadFailure(error);
    }
  }
}

void TextInput::ThrowPastEnd() {
  throw automation::RuntimeError(automation::runtime::kInputPastEndOfFile);
}

}  // namespace calvex
