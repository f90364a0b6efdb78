// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "TransferOutcome.h"

#include <vector>

namespace brellix::cli {
namespace {

// Why a transfer failed, in one line: the last note the library left in the log, with what the
// controller sent after it.
std::string TransferReason(const std::string& log) {
  // The last '[' opens the latest note and the first ']' after it closes it. Without a complete
  // pair there is nothing to quote, and a general reason is given instead.
  const std::size_t open = log.rfind('[');
  const std::size_t close = log.find(']', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) {
    return "a byte did not come back as it was sent";
  }
  std::string words;
  for (char c : log.substr(close + 1)) {
    const auto b = static_cast<unsigned char>(c);
    // A run of line ends becomes one space, and none at the start; other bytes outside printable
    // ASCII are dropped. "\r\nE106\r\nDownload aborted\r\n>" gives "E106 Download aborted >", from
    // which the trim below takes the prompt and the space.
    if (c == '\r' || c == '\n') {
      if (!words.empty() && words.back() != ' ') words += ' ';
    } else if (b >= 0x20 && b < 0x7F) {
      words += c;
    }
  }
  while (!words.empty() && (words.back() == ' ' || words.back() == '>')) words.pop_back();
  // Only printable ASCII is left by now, so the cut cannot split a character. With the dots the
  // quote is at most 103 characters long.
  if (words.size() > 100) words = words.substr(0, 100) + "...";
  const std::string note = log.substr(open + 1, close - open - 1);
  return words.empty() ? note : note + ": \"" + words + "\"";
}

std::string Codes(const std::vector<std::string>& codes) {
  std::string out;
  for (const auto& code : codes) out += (out.empty() ? "" : ", ") + code;
  return out;
}

Json CodeList(const std::vector<std::string>& codes) {
  Json list = Json::MakeArray();
  for (const auto& code : codes) list.Push(code);
  return list;
}

}  // namespace

TransferOutcome CalibrationOutcome(const std::string& file, const CalibrationResult& result,
                                   bool transferred) {
  // The failed transfer is tested first, so it leads the sentence even when the verification
  // failed too. A run that only verified skips this branch, whatever transferFailed says.
  if (transferred && result.transferFailed) {
    std::string text = "the transfer of " + file + " failed: " + TransferReason(result.transferLog);
    // A transfer that failed stores nothing and is not verified: a mismatch is shown when a
    // verification ran.
    if (!result.verified && !result.firstMismatch.empty()) {
      text += "; the verification then failed: " + result.firstMismatch;
    }
    return {false, text};
  }
  if (!result.verified)
    return {false, "the verification of " + file + " failed: " + result.firstMismatch};
  return {true, file + (transferred ? " downloaded and verified" : " verified")};
}

Json CalibrationResultJson(const std::string& file, const CalibrationResult& result) {
  Json out = Json::MakeObject();
  out.Set("file", file);
  out.Set("transfer_failed", result.transferFailed);
  // The log goes in whole, with the control characters that TransferReason drops from its one-line
  // quote.
  out.Set("transfer_log", Json::Bytes(result.transferLog));
  out.Set("verified", result.verified);
  out.Set("first_mismatch", result.firstMismatch);
  return out;
}

TransferOutcome FlashOutcome(const FlashResult& result) {
  // The order of the tests matters: each later sentence assumes the earlier stages were passed, so
  // a declined update is not reported as one that stopped after 0 blocks.
  if (!result.confirmed) return {false, "microcode update declined; nothing was sent"};
  if (!result.completed) {
    return {false, "the microcode update stopped after " +
                       std::to_string(result.blocksWritten.size()) +
                       " blocks; the controller may not start"};
  }
  // The sentence names only the blocks that read back differently; echo mismatches appear in
  // FlashResultJson alone.
  if (!result.Succeeded()) {
    return {false, "microcode written, but block(s) " + Codes(result.readBackDiffered) +
                       " did not read back equal; the controller may not start"};
  }
  return {true, "microcode written: " + std::to_string(result.blocksWritten.size()) +
                    " blocks, each read back equal"};
}

Json FlashResultJson(const FlashResult& result) {
  Json out = Json::MakeObject();
  out.Set("confirmed", result.confirmed);
  out.Set("completed", result.completed);
  out.Set("succeeded", result.Succeeded());
  out.Set("blocks_written", CodeList(result.blocksWritten));
  out.Set("echo_mismatches", CodeList(result.echoMismatches));
  out.Set("read_back_differed", CodeList(result.readBackDiffered));
  // An empty log is given as a default Json value, not as an empty string.
  out.Set("upload_log", result.uploadLog.empty() ? Json() : Json(result.uploadLog));
  return out;
}

}  // namespace brellix::cli
