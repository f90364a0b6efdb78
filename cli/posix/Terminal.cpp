#include "Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace brellix::cli {

bool StandardInputIsTerminal() {
  return ::isatty(STDIN_FILENO) != 0;
}

bool StandardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) != 0;
}

bool StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) != 0;
}

int StandardOutputColumns() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace brellix::cli
