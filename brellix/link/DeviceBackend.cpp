#include "link/DeviceBackend.h"

#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace brellix {

void ConfigureTermios(termios& t, const LineSettings& settings) {
  cfmakeraw(&t);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK | ISTRIP);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
#ifdef CMSPAR
  t.c_cflag &= ~static_cast<tcflag_t>(CMSPAR);
#endif
  t.c_cflag |= CLOCAL | CREAD;
  switch (settings.dataBits) {
    case 5:
      t.c_cflag |= CS5;
      break;
    case 6:
      t.c_cflag |= CS6;
      break;
    case 7:
      t.c_cflag |= CS7;
      break;
    default:
      t.c_cflag |= CS8;
      break;
  }
  switch (settings.parity) {
    case 'e':
      t.c_cflag |= PARENB;
      break;
    case 'o':
      t.c_cflag |= PARENB | PARODD;
      break;
#ifdef CMSPAR
    // Stick parity: the parity bit is always 1 (mark) or always 0 (space).
    case 'm':
      t.c_cflag |= PARENB | PARODD | CMSPAR;
      break;
    case 's':
      t.c_cflag |= PARENB | CMSPAR;
      break;
#endif
    default:
      break;
  }
  // termios has no 1.5 stop bits; two is the nearest setting (a UART that knows 1.5 uses it for
  // 5 data bits with this same flag).
  if (settings.stopBits != StopBits::kOne) t.c_cflag |= CSTOPB;
  // With VMIN 1 an empty non-blocking read fails with EAGAIN, so a read of 0 means a hang-up.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, settings.speed);
  cfsetospeed(&t, settings.speed);
}

BackendOpenResult DeviceBackend::Open(const std::string& path, const std::string& options) {
  auto settings = ParseLineSettings(options);
  if (!settings) return {};

  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // EBUSY: another program holds the terminal in exclusive mode.
    return {nullptr, errno == EBUSY ? 2 : 0};
  }
  // Held for as long as the descriptor is open; the kernel drops it with the last close.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    return {nullptr, 2};
  }
  // Any other lock failure is a file system without locks: the device still works.

  termios t{};
  if (::tcgetattr(fd, &t) != 0) {  // not a terminal
    ::close(fd);
    return {};
  }
  ConfigureTermios(t, *settings);
  if (::tcsetattr(fd, TCSANOW, &t) != 0) {
    ::close(fd);
    return {};
  }
  return {std::unique_ptr<PortBackend>(new DeviceBackend(fd)), 1};
}

void DeviceBackend::Discard() {
  ::tcflush(Fd(), TCIOFLUSH);
}

}  // namespace brellix
