// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The one general command transaction with the controller, and the check for reports the
// controller sent on its own.
#include <charconv>
#include <optional>

#include "link/ControllerImpl.h"
#include "link/Errors.h"
#include "link/ReadLimits.h"
#include "link/Wire.h"

namespace brellix {
namespace {

using wire::kAck;
using wire::kCr;
using wire::kLf;
using wire::kNak;
using wire::kPrompt;

// How many times a command line is sent again after the controller lost it. The controller
// signals a lost line with NAK CR inside the reply; a line that keeps getting lost means the
// link itself is broken.
constexpr int kMaxResends = 3;
// The lines whose replies may still come late, kept at most.
constexpr std::size_t kLateRepliesKept = 4;
// How long after a line went out its late reply is looked for before the next line's echo: by
// then it has arrived, and the look at what waits before each transaction drops it.
constexpr double kLateReplyWindow = 5.0;
// How long a report's ">" without a line end before it waits to be seen to be its last
// character: a USB adapter's next packet, with room to spare.
constexpr double kReportEndWait = 0.05;

bool EndsWith(const std::string& text, char c) {
  return !text.empty() && text.back() == c;
}

// Whether the text before the last character of `reply` (its ACK or NAK) ends with the echo of
// `command`: the line and its carriage return, and a line feed while line feeds are on.
bool EndsWithEcho(const std::string& reply, const std::string& command) {
  const std::string_view before = std::string_view(reply).substr(0, reply.size() - 1);
  const std::string line = command + kCr;
  return before.ends_with(line) || before.ends_with(line + kLf);
}

// The reply of the acknowledgement phase as it grows one character at a time, with what the
// phase watches for in it noted as each character arrives, so no character is looked at twice.
class Reply {
 public:
  explicit Reply(std::string text) : text_(std::move(text)) {
    std::size_t found = text_.rfind(kAckCr);
    lastAckCr_ = found == std::string::npos ? 0 : found + 1;
    lostLine_ = text_.find(kNakCr) != std::string::npos;
    monitorReport_ = text_.find(kMonitorReport) != std::string::npos;
  }

  // Appends a character read from the port; -1 (nothing came) appends nothing.
  void Append(std::int32_t byte) {
    if (byte < 0) return;
    text_.push_back(static_cast<char>(byte));
    // Only the newest characters can complete a pair: they are compared as characters, which
    // is what every character of every reply costs.
    const std::size_t n = text_.size();
    const char before = n >= 2 ? text_[n - 2] : '\0';
    if (byte == kCr && before == kAck) lastAckCr_ = n - 1;
    if (byte == kCr && before == kNak) lostLine_ = true;
    if (byte == 'E' && before == kNak && n >= 3 && text_[n - 3] == kPrompt) monitorReport_ = true;
  }

  const std::string& Text() const { return text_; }
  std::size_t Size() const { return text_.size(); }
  // Position of the CR of the last ACK CR pair, 0 when there is none; positions only grow as
  // the reply grows, so this tells a new pair from one already seen.
  std::size_t LastAckCr() const { return lastAckCr_; }
  // The controller lost the line and says so with NAK CR.
  bool LostLine() const { return lostLine_; }
  // A monitor report (">" NAK "E") came inside the reply.
  bool MonitorReport() const { return monitorReport_; }

 private:
  static constexpr std::string_view kAckCr{"\x06\r", 2};
  static constexpr std::string_view kNakCr{"\x15\r", 2};
  static constexpr std::string_view kMonitorReport{">\025E", 3};  // ">", NAK, "E"

  std::string text_;
  std::size_t lastAckCr_ = 0;
  bool lostLine_ = false;
  bool monitorReport_ = false;
};

// The decimal number of a piece of a report; anything else is a type mismatch.
int DecimalCode(std::string_view digits) {
  int value = 0;
  const char* first = digits.data();
  const char* last = first + digits.size();
  while (first < last && *first == ' ') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || first == last) {
    throw automation::RuntimeError(automation::runtime::kTypeMismatch);
  }
  return value;
}

// Restores the TimeOut property on every way out of a call that set its own.
class TimeOutScope {
 public:
  TimeOutScope(ControllerImpl& controller, double timeOut) : controller_(controller) {
    if (timeOut != 0.0) {
      saved_ = controller.TimeOut();
      active_ = true;
      controller.TimeOut(timeOut);
    }
  }
  ~TimeOutScope() {
    if (active_) controller_.TimeOut(saved_);
  }
  TimeOutScope(const TimeOutScope&) = delete;
  TimeOutScope& operator=(const TimeOutScope&) = delete;

 private:
  ControllerImpl& controller_;
  double saved_ = 0.0;
  bool active_ = false;
};

}  // namespace

std::string ControllerImpl::SendCommand(const std::string& command, double timeOut) {
  answeredLateTwin = false;
  try {
    std::string reply = SendCommandOnce(command, timeOut, kMaxResends);
    // The controller answers in order: with this reply come, no earlier one is still due, unless
    // it was the late answer of the same line.
    lateReplies.clear();
    if (answeredLateTwin) MayStillBeAnswered(command);
    return reply;
  } catch (const automation::Error& e) {
    if (e.Number() == errc::kNotResponding && portOpen) MayStillBeAnswered(command);
    ThrowExplained(e);
  }
}

void ControllerImpl::MayStillBeAnswered(const std::string& command) {
  // Until that answer is past, only a reply after its own echo is taken.
  if (lateReplies.size() >= kLateRepliesKept) lateReplies.erase(lateReplies.begin());
  lateReplies.push_back({command, clock->Now()});
}

std::optional<std::size_t> ControllerImpl::ReportEnd(const std::string& report, std::size_t from) {
  // The prompt that ends a report stands after its line end, or ends its line itself; a ">"
  // inside its text ("fz>400") is followed by more of the line. Whether a ">" that ends what has
  // come so far is followed by more is seen from what comes at once.
  for (std::size_t at = report.find(kPrompt, from); at != std::string::npos;
       at = report.find(kPrompt, at + 1)) {
    const char before = at > 0 ? report[at - 1] : '\0';
    if (before == kCr || before == kLf) return at;
    if (at + 1 < report.size()) {
      if (report[at + 1] == kCr || report[at + 1] == kLf) return at;
      continue;
    }
    if (port->WaitForInput(1, kReportEndWait, *clock) <= 0) return at;
  }
  return std::nullopt;
}

bool ControllerImpl::ExpectsOwnEcho() {
  // A late reply has arrived by now, and the next look at what waits drops it.
  const double now = clock->Now();
  std::erase_if(lateReplies,
                [&](const LateReply& r) { return now - r.givenUpAt > kLateReplyWindow; });
  return !lateReplies.empty();
}

std::string ControllerImpl::SendCommandOnce(const std::string& command, double timeOut,
                                            int resendsLeft) {
  EnsurePortOpen();
  HandlePendingInput();
  if (command.empty() || wire::IsBlankCommand(command)) throw errors::EmptyCommand();
  std::string upper = command;
  // Only the letters of "QS" matter here, and they are ASCII whatever the host's locale.
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == "QS" || command == std::string(1, wire::kCtrlT)) throw errors::CommandNotAllowed();

  const bool ownEchoOnly = ExpectsOwnEcho();
  TimeOutScope scope(*this, timeOut);
  port->WriteString(command + kCr);

  // Acknowledgement phase: the echo, then ACK or NAK. Only the echo comes first, so a
  // controller that keeps sending something else (records, say) is given up after a while.
  // Characters come one at a time so that each is looked at as it arrives; the port takes
  // them from its buffer, which reads the line in bursts.
  const std::size_t echoLimit = command.size() + limits::kShortText;
  auto readToAckOrNak = [&](std::string& reply, errors::Silence silence) {
    std::int32_t first = port->ReadByte();
    if (first < 0) throw errors::NotResponding(silence);
    reply.assign(1, static_cast<char>(first));
    static constexpr char kAckOrNak[] = {kAck, kNak};
    while (reply.back() != kAck && reply.back() != kNak) {
      if (reply.size() > echoLimit) {
        throw errors::Flooded(errors::Silence::kAcknowledgement, reply.size(), "an ACK or a NAK");
      }
      // The echo up to the ACK or NAK in one go, as many characters as one at a time would take.
      if (port->ReadThrough(reply, std::string_view(kAckOrNak, 2), echoLimit + 1 - reply.size()) <
          0) {
        throw errors::NotResponding(errors::Silence::kAcknowledgement);
      }
    }
  };
  std::string reply;
  readToAckOrNak(reply, errors::Silence::kController);
  // After a time-out, what comes before this line's own echo is the late reply of an earlier
  // line: it runs to its prompt and is dropped, so that no reply is taken for another's.
  auto isLate = [&] {
    if (!ownEchoOnly || EndsWithEcho(reply, command)) return false;
    for (LateReply& late : lateReplies) {
      if (!late.answered && EndsWithEcho(reply, late.command)) {
        late.answered = true;
        break;
      }
    }
    return true;
  };
  for (std::size_t skipped = 0; isLate();) {
    auto lateInput = [&](const automation::Error& e) {
      return e.WithDetail("after a time-out, what came was the late reply of an earlier line (\"" +
                          lateReplies.back().command + "\"), not the echo of \"" + command +
                          "\"; its own reply may still come");
    };
    skipped += reply.size();
    std::string rest;
    try {
      if (skipped > limits::kReply) {
        throw errors::Flooded(errors::Silence::kAcknowledgement, skipped, "its echo");
      }
      if (port->ReadThrough(rest, std::string_view(&kPrompt, 1), limits::kReply) < 0) {
        throw errors::NotResponding(errors::Silence::kAcknowledgement);
      }
      skipped += rest.size();
      readToAckOrNak(reply, errors::Silence::kAcknowledgement);
    } catch (const automation::Error& e) {
      if (e.Number() != errc::kNotResponding) throw;
      throw lateInput(e);
    }
  }

  // The same line sent again after its time-out: both answers carry one echo, and the first to
  // come, taken here, is the late one; this line's own may still come.
  for (LateReply& late : lateReplies) {
    if (ownEchoOnly && !late.answered && late.command == command) {
      late.answered = true;
      answeredLateTwin = true;
      break;
    }
  }

  if (reply.back() == kNak) {
    std::int32_t start = port->ReadByte();
    if (start < 0) throw errors::NotResponding(errors::Silence::kAcknowledgement);
    std::string report(1, static_cast<char>(start));
    std::optional<std::size_t> end;
    while (!(end = ReportEnd(report, 0))) {
      if (report.size() > limits::kShortText) {
        throw errors::Flooded(errors::Silence::kAcknowledgement, report.size(),
                              "the prompt that ends a refusal's report");
      }
      std::int32_t c = port->ReadByte();
      if (c < 0) throw errors::NotResponding(errors::Silence::kAcknowledgement);
      report.push_back(static_cast<char>(c));
    }
    report.resize(*end + 1);  // a line end after its prompt is no part of it
    // A report that came where the line's answer belongs may be one the controller sent on its
    // own (a monitor condition): the line's own reply may still follow.
    MayStillBeAnswered(command);
    std::int32_t binaryCode = wire::BytesToLong(report.substr(1, 2), 2);
    int code;
    if (binaryCode >= 100 && binaryCode <= 150) {
      code = binaryCode;
      report = "E" + std::to_string(code) + (report.size() > 3 ? report.substr(3) : "");
      dataMode = DataMode::Binary;
    } else {
      code = DecimalCode(std::string_view(report).substr(1, 3));
      dataMode = DataMode::Ascii;
    }
    throw errors::ControllerRefusal(code, report);
  }

  // ACK phase: the reply is complete at ">" right after an ACK CR (and an optional LF); a
  // query's value comes between the first ACK and a second ACK CR.
  const bool monitorOn = wire::IsMonitorOnCommand(command);
  Reply scan(std::move(reply));
  auto readOne = [&] {
    // The longest reply a command gets is a few kilobytes: one that keeps coming without its
    // end (a controller that took "QS " as a start of streaming, say) is given up.
    if (scan.Size() >= limits::kReply) {
      throw errors::Flooded(errors::Silence::kReply, scan.Size(), "the end of the reply");
    }
    std::int32_t c = port->ReadByte();
    if (c < 0) throw errors::NotResponding(errors::Silence::kReply);
    scan.Append(c);
  };
  // The characters up to the next CR in one go. Only a CR can complete an ACK CR or NAK CR
  // pair, so looking after each of them, as after readOne, would find nothing new.
  std::string line;
  auto readLine = [&] {
    if (scan.Size() >= limits::kReply) {
      throw errors::Flooded(errors::Silence::kReply, scan.Size(), "the end of the reply");
    }
    line.clear();
    const std::int32_t last =
        port->ReadThrough(line, std::string_view(&kCr, 1), limits::kReply - scan.Size());
    for (char c : line) scan.Append(wire::Byte(c));
    if (last < 0) throw errors::NotResponding(errors::Silence::kReply);
  };
  std::size_t lastAck = 0;
  while (!EndsWith(scan.Text(), kPrompt)) {
    std::size_t pos = scan.LastAckCr();
    while (pos == lastAck) {
      // A monitor report inside the reply is looked for after every character.
      if (monitorOn) {
        readOne();
      } else {
        readLine();
      }
      pos = scan.LastAckCr();
      if (pos == lastAck && scan.LostLine()) {
        // The controller lost the line: send it again.
        if (resendsLeft <= 0) throw errors::NotResponding(errors::Silence::kReply);
        return SendCommandOnce(command, timeOut, resendsLeft - 1);
      }
      if (monitorOn && scan.MonitorReport()) {
        // Switching monitoring on can release a report straight away; skip to its line end.
        pos = pos + 1;
        while (!EndsWith(scan.Text(), kCr)) readOne();
      }
    }
    lastAck = pos;
    scan.Append(port->ReadByte());
    if (EndsWith(scan.Text(), kLf)) scan.Append(port->ReadByte());
    const std::string& text = scan.Text();
    if (EndsWith(text, kNak) && text.size() >= 2 &&
        (text[text.size() - 2] == kCr || text[text.size() - 2] == kLf)) {
      while (!EndsWith(scan.Text(), kPrompt)) readOne();
      return scan.Text();
    }
  }
  return scan.Text();
}

std::int16_t ControllerImpl::ParseErrorCode(const std::string& text) const {
  std::size_t e = text.find('E');
  if (e == std::string::npos) throw automation::RuntimeError(automation::runtime::kTypeMismatch);
  if (dataMode == DataMode::Binary) {
    if (e + 2 >= text.size()) throw automation::RuntimeError(automation::runtime::kTypeMismatch);
    return static_cast<std::int16_t>(wire::Byte(text[e + 2]));
  }
  return static_cast<std::int16_t>(DecimalCode(std::string_view(text).substr(e + 1, 3)));
}

void ControllerImpl::HandlePendingInput() {
  if (streaming) StopStreaming();
  std::int32_t waiting = port->InputCount();
  if (waiting < 1) return;
  std::string pending = port->Read(waiting);
  // A late reply that came while nobody read is dropped here, or below with the report.
  for (std::size_t at = 0; LateReply & late : lateReplies) {
    if (late.answered) continue;
    const std::size_t echo = pending.find(late.command + kCr, at);
    if (echo == std::string::npos) break;
    late.answered = true;
    at = echo + late.command.size() + 1;
  }

  const std::string& marker = dataMode == DataMode::Ascii ? errorMarkerLong : errorMarkerShort;
  std::size_t p = pending.find(marker);
  if (p == std::string::npos) return;  // nothing but stale output: dropped

  // The report ends at its prompt; what keeps coming without one is no report of the
  // controller's.
  for (std::size_t added = 0; !ReportEnd(pending, p); ++added) {
    if (added > limits::kShortText) {
      throw errors::Flooded(errors::Silence::kController, added, "the prompt that ends its report");
    }
    std::int32_t c = port->ReadByte();
    if (c < 0) throw errors::NotResponding(errors::Silence::kController);
    pending.push_back(static_cast<char>(c));
  }

  // Skip whole lines before the report.
  std::size_t cr = pending.find(kCr);
  while (cr != std::string::npos && p > cr) {
    pending.erase(0, cr + 1);
    cr = pending.find(kCr);
    p = pending.find(errorMarkerShort);
    if (p == std::string::npos) return;
  }
  // The report runs from after its NAK to the end of its line, or to the end of what came
  // when the controller sent no line end.
  std::size_t end = (cr == std::string::npos) ? pending.size() : cr;
  std::string text = pending.substr(p + 1, end - (p + 1));

  Purge();
  std::int16_t code = ParseErrorCode(text);
  if (dataMode == DataMode::Binary)
    text = "E" + std::to_string(code) + (text.size() > 3 ? text.substr(3) : "");
  if (code >= 100 && code <= 150) throw errors::ControllerReport(code, text);
}

}  // namespace brellix
