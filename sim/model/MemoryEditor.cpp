// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The controller's memory editor ("ED"): one address a line, a new value after "/", the next
// address on every carriage return, "q" to leave. The calibration information records of the
// tool frames are the memory it shows.

#include <cctype>
#include <string>

#include "CommandArgs.h"
#include "ModelCore.h"
#include "ReplyText.h"
#include "brellix/WireBytes.h"

namespace brellix::sim {

Reply ModelCore::MemoryEditor(std::string_view args) {
  std::string_view a = Trim(args);
  auto address = ParseHex(a);
  if (a.size() > 4 || !address) return Refuse(code::kBadArgument, kBadArgument);
  editAddress_ = static_cast<std::uint16_t>(*address);
  mode_ = Mode::Editor;
  return {std::string(1, wire::kAck) + Nl() + EditorLine()};
}

namespace {

// The frame whose calibration information record holds the address, and the byte's place in it.
struct CalInfoByte {
  std::size_t frame;
  std::size_t index;
};

std::optional<CalInfoByte> FindCalInfoByte(std::uint16_t address) {
  if (address < kCalInfoBase) return std::nullopt;
  const std::size_t offset = address - kCalInfoBase;
  const std::size_t frame = offset / kCalInfoSize;
  if (frame >= kFrameCount) return std::nullopt;
  return CalInfoByte{frame, offset % kCalInfoSize};
}

}  // namespace

std::uint8_t ModelCore::MemoryByte(std::uint16_t address) const {
  if (auto at = FindCalInfoByte(address)) return state.run.frames[at->frame].calInfo[at->index];
  auto it = otherMemory_.find(address);
  return it == otherMemory_.end() ? 0xFF : it->second;
}

void ModelCore::SetMemoryByte(std::uint16_t address, std::uint8_t value) {
  // The editor writes the non-volatile memory itself; the run-time copy follows it.
  if (auto at = FindCalInfoByte(address)) {
    state.run.frames[at->frame].calInfo[at->index] = value;
    state.permanent.frames[at->frame].calInfo[at->index] = value;
    return;
  }
  otherMemory_[address] = value;
}

std::string ModelCore::EditorLine() const {
  return Hex(editAddress_, 4) + ": " + Hex(MemoryByte(editAddress_), 2);
}

void ModelCore::HandleEditorByte(char c) {
  bool hexDigit = std::isxdigit(static_cast<unsigned char>(c)) != 0;
  if (c == 'q' || c == 'Q') {
    mode_ = Mode::Command;
    Emit(std::string(1, c) + Nl() + ">");
    return;
  }
  if (mode_ == Mode::EditorModify) {
    if (hexDigit && editDigits_.size() < 2) {
      editDigits_.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
      Emit(std::string_view(&c, 1));
    } else if (c == '\b' || c == 127) {
      if (!editDigits_.empty()) {
        editDigits_.pop_back();
        Emit("\b \b");
      }
    } else if (c == wire::kCr) {
      // A new value is stored and shown again at the same address.
      if (!editDigits_.empty()) {
        SetMemoryByte(editAddress_,
                      static_cast<std::uint8_t>(std::stoul(editDigits_, nullptr, 16)));
      }
      mode_ = Mode::Editor;
      Emit(Nl() + EditorLine());
    }
    return;
  }
  if (c == wire::kCr) {
    ++editAddress_;
    Emit(Nl() + EditorLine());
  } else if (c == '^' || c == '-') {
    --editAddress_;
    Emit(Nl() + EditorLine());
  } else if (c == '/') {
    mode_ = Mode::EditorModify;
    editDigits_.clear();
    Emit("/");
  }
}

}  // namespace brellix::sim
