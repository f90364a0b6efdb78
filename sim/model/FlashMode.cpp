// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The controller's side of a microcode update: the boot loader that runs while the microcode is
// corrupt, "FU" and its question, and the update mode with its "FW" and "FR" lines.
//
// Layouts, derived from the update procedure that reads them:
// - boot loader: echoes Ctrl-W and nothing else it is sent, but answers a CR with a CR; after
//   the line "FU" it asks the update question as the microcode does.
// - "FU" (unlocked): echo, then "Erase the microcode and start the update (Y/N)?"; the answer
//   line is echoed and "Y" erases the flash ("Microcode erased", nl, ">" after 0.2 s) and
//   enters the update mode; anything else leaves things as they were.
// - update mode: every character is echoed at once, the CR as CR LF. "FW" + block code +
//   "2000" + 8192 digits + checksum writes the block (plain after 1 s; a line that is not one,
//   or whose checksum is wrong, is refused and writes nothing). Writing the start block (4000
//   hex) makes the microcode whole again, for the next restart, and locks the read-back until
//   the unlock code comes again. "FRcc,cc,1000" answers the block's 8192 digits, nl, ">".
#include <algorithm>
#include <optional>

#include "ModelCore.h"
#include "ReplyText.h"
#include "brellix/WireBytes.h"

namespace brellix::sim {

namespace {

constexpr std::size_t kBlockBytes = 4096;
constexpr std::size_t kFwLength = 2 + 4 + 4 + 2 * kBlockBytes + 2;
constexpr std::size_t kMaxUpdateLine = 2 * kFwLength;
constexpr std::size_t kFirstFaultAt = 100;  // the character of a faulted echo, and every 100 on
constexpr double kEraseTime = 0.2;
constexpr double kWriteTime = 1.0;

constexpr std::string_view kQuestion = "Erase the microcode and start the update (Y/N)?";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of hex text, or nothing when any pair is not one.
std::optional<std::vector<std::uint8_t>> HexBytes(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int high = HexValue(text[i]), low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

// The base address of the block a four-character code names: "0400".."0800" are 4000..8000
// hex, "0801".."0807" are 9000..F000 hex, "0900".."0B0F" are 10000..3F000 hex.
std::optional<std::uint32_t> BlockBase(std::string_view code) {
  if (code.size() != 4 || code[0] != '0' || code[2] != '0') return std::nullopt;
  int bank = HexValue(code[1]), page = HexValue(code[3]);
  if (bank < 0 || page < 0) return std::nullopt;
  if (bank >= 4 && bank <= 7 && page == 0) return static_cast<std::uint32_t>(bank) * 0x1000;
  if (bank == 8 && page <= 7) return 0x8000u + static_cast<std::uint32_t>(page) * 0x1000;
  if (bank >= 9 && bank <= 11) {
    return static_cast<std::uint32_t>(bank - 8) * 0x10000 +
           static_cast<std::uint32_t>(page) * 0x1000;
  }
  return std::nullopt;
}

}  // namespace

Reply ModelCore::UpdateCommand(std::string_view args) {
  if (!Trim(args).empty()) return Refuse(code::kBadArgument, "Invalid argument");
  if (!state.unlocked) return Refuse(code::kLocked, "Command locked");
  mode_ = Mode::UpdateQuestion;
  flash_.line.clear();
  return {std::string(kQuestion)};
}

void ModelCore::HandleBootLoaderByte(char c) {
  if (c == wire::kCtrlW) {
    // A restart finds no microcode to start: the boot loader only echoes the reset character.
    Emit(std::string_view(&c, 1));
    flash_.line.clear();
    return;
  }
  if (c != wire::kCr) {
    if (c != wire::kLf && flash_.line.size() < 255) flash_.line.push_back(c);
    return;
  }
  std::string line = Upper(Trim(flash_.line));
  flash_.line.clear();
  Emit("\r");
  if (line == "FU") {
    mode_ = Mode::UpdateQuestion;
    Emit(kQuestion, 0.001);
  }
}

void ModelCore::HandleUpdateByte(char c) {
  if (c == wire::kCtrlW) {
    // The restart ends the update; the microcode starts only when its start block was written.
    mode_ = Mode::Command;
    flash_.line.clear();
    flash_.blockCode.clear();
    flash_.echoFaults = 0;
    flash_.locked = false;
    HandleByte(c);
    return;
  }
  if (c == wire::kLf) return;
  if (c == wire::kCr) {
    Emit("\r\n");
    std::string line;
    line.swap(flash_.line);
    flash_.blockCode.clear();
    flash_.echoFaults = 0;
    if (mode_ == Mode::UpdateQuestion) {
      std::string_view answer = Trim(line);
      if (!answer.empty() && (answer[0] == 'Y' || answer[0] == 'y')) {
        state.flash.clear();
        state.bootLoader = true;  // from now on only the boot loader would start
        flash_.locked = false;
        mode_ = Mode::Update;
        Emit("Microcode erased" + Nl() + ">", kEraseTime);
      } else {
        mode_ = Mode::Command;
        Emit("Update cancelled" + Nl() + ">", 0.001);
      }
      return;
    }
    HandleUpdateLine(line);
    return;
  }
  if (flash_.line.size() >= kMaxUpdateLine) return;
  flash_.line.push_back(c);
  char echo = c;
  if (mode_ == Mode::Update && flash_.line.size() == 6 && Upper(flash_.line).starts_with("FW")) {
    // The block code is known: the faults set for this block's first line apply from here.
    flash_.blockCode = Upper(flash_.line.substr(2));
    if (!flash_.faulted.contains(flash_.blockCode)) {
      flash_.echoFaults = static_cast<int>(
          std::count(options.badEchoes.begin(), options.badEchoes.end(), flash_.blockCode));
      if (flash_.echoFaults > 0) flash_.faulted.insert(flash_.blockCode);
    }
  }
  if (flash_.echoFaults > 0 && flash_.line.size() % kFirstFaultAt == 0) {
    --flash_.echoFaults;
    echo = static_cast<char>(c + 1);  // the line arrived whole; only its echo is wrong
  }
  Emit(std::string_view(&echo, 1));
}

void ModelCore::HandleUpdateLine(const std::string& line) {
  std::string upper = Upper(Trim(line));
  if (upper.empty()) {
    Emit(">", 0.001);
    return;
  }
  if (upper == Upper(options.unlock)) {
    flash_.locked = false;
    Emit(Ok(), 0.001);
    return;
  }
  if (upper.starts_with("FW")) {
    auto base = BlockBase(std::string_view(upper).substr(2, 4));
    auto bytes = HexBytes(std::string_view(upper).substr(std::min<std::size_t>(upper.size(), 2)));
    if (upper.size() != kFwLength || !base || !bytes || upper.substr(6, 4) != "2000") {
      Emit(Refuse(code::kBadArgument, "Not a flash write line").text, 0.001);
      return;
    }
    // The sum covers the code, the length and the data; the last byte is the checksum.
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < bytes->size(); ++i) sum += (*bytes)[i];
    if ((sum & 0xFF) != bytes->back()) {
      Emit(Refuse(code::kBadArgument, "Flash write checksum failed").text, kWriteTime);
      return;
    }
    auto& block = state.flash[*base];
    std::copy(bytes->begin() + 4, bytes->begin() + 4 + kBlockBytes, block.begin());
    if (*base == 0x4000) {
      state.bootLoader = false;
      flash_.locked = true;
    }
    Emit(Ok(), kWriteTime);
    return;
  }
  if (upper.starts_with("FR")) {
    // "FRcc,cc,1000"
    std::string_view args = std::string_view(upper).substr(2);
    std::optional<std::uint32_t> base;
    if (args.size() == 10 && args[2] == ',' && args.substr(5) == ",1000") {
      base = BlockBase(std::string(args.substr(0, 2)) + std::string(args.substr(3, 2)));
    }
    if (!base) {
      Emit(Refuse(code::kBadArgument, "Invalid argument").text, 0.001);
      return;
    }
    if (flash_.locked) {
      Emit(Refuse(code::kLocked, "Command locked").text, 0.001);
      return;
    }
    std::string digits;
    digits.reserve(2 * kBlockBytes);
    auto it = state.flash.find(*base);
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
      digits += Hex(it == state.flash.end() ? 0xFF : it->second[i], 2);
    }
    std::string code = std::string(args.substr(0, 2)) + std::string(args.substr(3, 2));
    const auto& differing = options.badReadbacks;
    if (std::find(differing.begin(), differing.end(), code) != differing.end()) {
      digits[10] = digits[10] == '0' ? '1' : '0';
    }
    Emit(digits + Nl() + ">", 0.01);
    return;
  }
  Emit(Refuse(code::kUnknownCommand, "Unknown command").text, 0.001);
}

}  // namespace brellix::sim
