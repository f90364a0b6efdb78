#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "brellix/PortBackend.h"
#include "link/FdBackend.h"

namespace brellix {

struct TcpAddress {
  std::string host;  // a name, an IPv4 address, or an IPv6 address without its brackets
  std::string port;  // decimal, 1 to 65535
};

// The host and port of "tcp://host:port" or "tcp://[v6 address]:port"; nothing when malformed.
std::optional<TcpAddress> ParseTcpName(std::string_view name);

// A serial line behind a device server that passes raw bytes over TCP (ser2net in raw mode and
// the like). The server owns the line settings; the options string is still checked, so a
// mistyped one fails here as it would on a local device.
class TcpBackend : public FdBackend {
 public:
  // How long Open tries to connect before it gives up.
  static constexpr double kConnectSeconds = 5.0;

  // Result 1 with the backend when connected, 0 otherwise.
  static BackendOpenResult Open(const std::string& name, const std::string& options);

  // TCP cannot take back what was sent: drops only what has arrived.
  void Discard() override;

 protected:
  long WriteSome(const char* data, std::size_t size) override;

 private:
  explicit TcpBackend(int fd) : FdBackend(fd) {}
};

}  // namespace brellix
