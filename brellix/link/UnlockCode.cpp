// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "brellix/UnlockCode.h"

#include <cctype>
#include <mutex>

#include "automation/Error.h"
#include "link/UnlockCodeCase.h"

namespace brellix {
namespace {

constexpr std::size_t kUnlockCodeLength = 10;

// Guarded so that a host setting the code from one thread never tears a read on another.
std::mutex& CodeMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& Code() {
  static std::string code = "KVM3158926";
  return code;
}

}  // namespace

void SetUnlockCode(std::string code) {
  if (code.size() != kUnlockCodeLength) {
    // The code itself is not repeated: it is a secret of the controller's owner.
    throw automation::Error(automation::runtime::kInvalidArgument,
                            "The unlock code must be " + std::to_string(kUnlockCodeLength) +
                                " characters long, not " + std::to_string(code.size()));
  }
  std::lock_guard lock(CodeMutex());
  Code() = std::move(code);
}

std::string UnlockCode() {
  std::lock_guard lock(CodeMutex());
  return Code();
}

std::string UpperUnlockCode() {
  std::string code = UnlockCode();
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return code;
}

std::string LowerUnlockCode() {
  std::string code = UnlockCode();
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code;
}

}  // namespace brellix
