// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "brellix/PortBackend.h"

namespace brellix::link {

// The backend a Port opened, with what the port keeps of its line beside its own members: the
// name it was opened with, and once its device has gone, why. Every call passes to the backend
// until its WaitForInput has said that nothing can arrive any more; from then on the line takes
// nothing and waits for nothing, and gives only what had come before.
class OpenLine final : public PortBackend {
 public:
  OpenLine(std::unique_ptr<PortBackend> backend, std::string name);

  bool Write(std::string_view bytes) override;
  std::size_t ReadAvailable(std::string& into) override;
  std::optional<std::size_t> Waiting() override;
  bool WaitForInput(double seconds) override;
  void Discard() override;

  bool Gone() const { return gone_; }
  const std::string& Name() const { return name_; }
  // What the backend told of why (TellDeviceGone), or a sentence of the port's own.
  const std::string& GoneReason() const { return goneReason_; }

 private:
  std::unique_ptr<PortBackend> backend_;
  std::string name_;
  bool gone_ = false;
  std::string goneReason_;
};

}  // namespace brellix::link
