// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/DeviceBackend.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/serial.h>
#endif

#include <cerrno>
#include <cstring>
#include <memory>

#include "link/DeviceHolders.h"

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

namespace {

BackendOpenResult Failed(std::int32_t result, std::string reason) {
  BackendOpenResult failed;
  failed.result = result;
  failed.reason = std::move(reason);
  return failed;
}

// Who may open the device, for the hint of a refused open.
std::string AccessHint(const std::string& path) {
  const std::string needs = "this user needs access to the device";
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    const group* owner = ::getgrgid(status.st_gid);
    const bool groupMay = (status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    if (owner != nullptr && groupMay && status.st_gid != 0) {
      const std::string name = owner->gr_name;
      return needs + ": join the group " + name + ", which may open it (sudo usermod -aG " + name +
             " $USER, then log in again)";
    }
    return needs +
           ", which only its owner may open: give the user access to it (for "
           "instance a udev rule that hands it to the group dialout, which the user "
           "then joins)";
  }
  return needs + " (on most systems by membership of the group dialout)";
}

// What a name that is no terminal names instead.
std::string KindOf(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return "something else";
  if (S_ISREG(status.st_mode)) return "a regular file";
  if (S_ISDIR(status.st_mode)) return "a directory";
  if (S_ISFIFO(status.st_mode)) return "a named pipe";
  if (S_ISSOCK(status.st_mode)) return "a socket";
  if (S_ISCHR(status.st_mode)) return "a character device that is no terminal";
  if (S_ISBLK(status.st_mode)) return "a block device";
  return "something else";
}

std::string NotATerminal(const std::string& kind) {
  return "It is not a terminal device (a serial port or a pseudo-terminal) but " + kind + ".";
}

// The reason of a failed open(2) of the device.
std::string OpenError(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return "There is no such device.";
    case ENXIO:
    case ENODEV:
      return "There is no such device: nothing answers behind the device file (an adapter that "
             "was unplugged, a pseudo-terminal whose other end has closed).";
    case EACCES:
    case EPERM:
      return "Permission denied: " + AccessHint(path) + ".";
    case EISDIR:
      return NotATerminal("a directory");
    case ENOTDIR:
      return "There is no such device: a part of the path is not a folder.";
    case EBUSY:
      return "Another program holds the device for itself (exclusive mode).";
    default:
      return std::string("The device cannot be opened: ") + std::strerror(error) + ".";
  }
}

}  // namespace

BackendOpenResult DeviceBackend::Open(const std::string& path, const std::string& options) {
  std::string why;
  auto settings = ParseLineSettings(options, &why);
  if (!settings) return Failed(0, why);

  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // EBUSY: another program holds the terminal in exclusive mode.
    return Failed(error == EBUSY ? 2 : 0, OpenError(error, path));
  }
  // Held for as long as the descriptor is open; the kernel drops it with the last close.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    std::string holders = DescribeHolders(OtherDeviceHolders(path));
    return Failed(2, "Another program holds its lock" +
                         (holders.empty() ? std::string() : ": " + holders) + ".");
  }
  // Any other lock failure is a file system without locks: the device still works.

  termios t{};
  if (::tcgetattr(fd, &t) != 0) {
    std::string reason = NotATerminal(KindOf(fd));
    ::close(fd);
    return Failed(0, reason);
  }
  ConfigureTermios(t, *settings);
  if (::tcsetattr(fd, TCSANOW, &t) != 0) {
    const int error = errno;
    ::close(fd);
    return Failed(0, "The device does not take the line settings \"" + options +
                         "\": " + std::strerror(error) + ".");
  }
  AskForLowLatency(fd);
  return {std::unique_ptr<PortBackend>(new DeviceBackend(fd)), 1, {}};
}

bool AskForLowLatency(int fd) {
#if defined(TIOCGSERIAL) && defined(TIOCSSERIAL) && defined(ASYNC_LOW_LATENCY)
  // Serial adapters (USB ones above all) hold received bytes back for some milliseconds to send
  // them in larger pieces; a reply read a character at a time waits for each piece. Devices
  // without the setting (a pseudo-terminal, some adapters) refuse it and work as they are.
  serial_struct serial{};
  if (::ioctl(fd, TIOCGSERIAL, &serial) != 0) return false;
  if ((serial.flags & ASYNC_LOW_LATENCY) != 0) return true;
  serial.flags |= ASYNC_LOW_LATENCY;
  return ::ioctl(fd, TIOCSSERIAL, &serial) == 0;
#else
  (void)fd;
  return false;
#endif
}

void DeviceBackend::Discard() {
  CountControlCall();
  ::tcflush(Fd(), TCIOFLUSH);
}

}  // namespace brellix
