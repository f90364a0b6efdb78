#include "HostClock.h"

#include <cstdio>
#include <ctime>

namespace brellix::cli {
namespace {

std::tm Utc(std::chrono::system_clock::time_point at) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm parts{};
  ::gmtime_r(&seconds, &parts);
  return parts;
}

}  // namespace

HostClock::HostClock()
    : start_(std::chrono::steady_clock::now()), origin_(std::chrono::system_clock::now()) {}

double HostClock::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::string HostClock::OriginText() const {
  std::tm parts = Utc(origin_);
  auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(origin_.time_since_epoch()).count() %
      1000;
  char text[64];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
  return text;
}

std::string HostClock::OriginStamp() const {
  std::tm parts = Utc(origin_);
  char text[64];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

}  // namespace brellix::cli
