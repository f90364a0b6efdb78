// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "TextInput.h"

#include <utility>

#include "automation/Error.h"

namespace calvex {

namespace {
// Keeps one block of a file, or a whole text, in a buffer that the inline readers consume; a
// used-up buffer is refilled in place, which ends views from Ahead().
constexpr std::size_t kBlockSize = 64 * 1024;
}

TextInput TextInput::OpenFile(const std::string& path) {
  return TextInput(automation::FileReader::Open(path));
}

TextInput TextInput::FromText(std::string text) {
  return TextInput(std::move(text));
}

// A moved-from optional stays engaged, so the exchange with nullopt is what leaves the source
// without a file.
TextInput::TextInput(TextInput&& other) noexcept
    : file(std::exchange(other.file, std::nullopt)),
      buffer(std::move(other.buffer)),
      position(std::exchange(other.position, 0)) {}

TextInput& TextInput::operator=(TextInput&& other) noexcept {
  if (this != &other) {
    Close();
    file = std::exchange(other.file, std::nullopt);
    buffer = std::move(other.buffer);
    position = std::exchange(other.position, 0);
  }
  return *this;
}

TextInput::~TextInput() {
  Close();
}

void TextInput::Close() noexcept {
  file.reset();
}

bool TextInput::Refill() {
  // Text in memory has no file behind it, so its end is final.
  if (!file) return false;
  buffer.resize(kBlockSize);
  position = 0;
  std::size_t count = 0;
  try {
    count = file->Read(buffer.data(), buffer.size());
  } catch (...) {
    // Otherwise the resized block would be read as characters after the failure, since position is
    // already 0.
    buffer.clear();
    throw;
  }
  buffer.resize(count);
  return count > 0;
}

void TextInput::ThrowPastEnd() {
  throw automation::RuntimeError(automation::runtime::kInputPastEndOfFile);
}

}  // namespace calvex
