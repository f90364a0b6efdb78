// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "sim/SimOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "MonitorConditionText.h"
#include "ReplyText.h"

namespace brellix::sim {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

[[noreturn]] void Bad(std::string_view name, std::string_view why) {
  throw std::invalid_argument("sim option '" + std::string(name) + "': " + std::string(why));
}

double ToDouble(std::string_view name, std::string_view value) {
  double out = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
  if (ec != std::errc() || end != value.data() + value.size() || value.empty()) {
    Bad(name, "'" + std::string(value) + "' is not a number");
  }
  return out;
}

std::uint64_t ToCount(std::string_view name, std::string_view value) {
  std::uint64_t out = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
  if (ec != std::errc() || end != value.data() + value.size() || value.empty()) {
    Bad(name, "'" + std::string(value) + "' is not a whole number");
  }
  return out;
}

bool ToSwitch(std::string_view name, std::string_view value) {
  std::string v = Lower(value);
  if (v == "1" || v == "on" || v == "yes" || v == "true") return true;
  if (v == "0" || v == "off" || v == "no" || v == "false") return false;
  Bad(name, "expects 0 or 1");
}

// Splits at commas that stand outside double quotes.
std::vector<std::string_view> SplitItems(std::string_view text) {
  std::vector<std::string_view> items;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || (text[i] == ',' && !quoted)) {
      if (quoted) throw std::invalid_argument("sim options: a quote is not closed");
      items.push_back(text.substr(start, i - start));
      start = i + 1;
    } else if (text[i] == '"') {
      quoted = !quoted;
    }
  }
  return items;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

std::vector<std::string_view> SimOptionItems(std::string_view text) {
  return SplitItems(text);
}

std::string_view UnquotedSimValue(std::string_view value) {
  return Unquote(value);
}

double SimOptions::FirmwareNumber() const {
  double out = 0;
  std::from_chars(firmware.data(), firmware.data() + firmware.size(), out);
  return out;
}

const std::vector<SimOptionInfo>& SimOptionTable() {
  static const std::vector<SimOptionInfo> table = {
      {"firmware", "VERSION", false, "firmware version the banner shows (5.20, 6.01, ...)"},
      {"loaded", "", false, "banner says \"Loaded:\" (6.0 or later: 16-bit matrix, wide fields)"},
      {"nvram-corrupt", "", false, "the next restart reports \"!! NVRAM corrupted !!\""},
      {"microcode-corrupt", "", false, "only the boot loader runs: Ctrl-W is echoed"},
      {"startup", "COMMANDS", false, "start-up buffer, commands split by ';' (quote commas)"},
      {"monitor", "CONDITION", true, "monitor condition AXIS>COUNTS or AXIS<COUNTS, e.g. fz>400"},
      {"monitoring", "", false, "sensor monitoring on at power-on"},
      {"load", "FX:FY:FZ:TX:TY:TZ", false, "load on the sensor, force and torque units"},
      {"vary", "AMPLITUDE", false, "slow seeded variation of every load axis, same units"},
      {"noise", "COUNTS", false, "seeded noise on every reading, in counts"},
      {"seed", "N", false, "seed of the variation and the noise"},
      {"lf", "0|1", false, "line feeds after the controller's carriage returns (default 1)"},
      {"unlock", "CODE", false, "unlock code of protected commands (default KVM3158926)"},
      {"silence", "COMMAND", false, "from the first line starting with COMMAND on: silence"},
      {"off", "", false, "the controller is switched off and never answers"},
      {"refuse", "COMMAND", true,
       "command lines starting with COMMAND are refused (NAK E102), e.g. DX or DSfc"},
      {"store-seconds", "SECONDS", false,
       "how long \"RS\" takes to write the permanent memory before its ACK (default 0.25)"},
      {"tf-no-comma", "", false,
       "the \"TF\" value ends with its sixth number, no comma after it; the serial number "
       "follows on a line of its own"},
      {"no-delays", "", false,
       "answer at once, no line rate: a stream sends records back to back as fast as it is "
       "read (for benchmarks; the default is the controller's own timing)"},
      {"download-wrong-byte", "N", false,
       "a matrix download stores its N-th byte (the tool frame byte is 1) with the top bit "
       "flipped, and echoes it right"},
      {"download-nak-byte", "N", false,
       "a matrix download answers its N-th byte with NAK and a report, and ends"},
      {"download-silent-byte", "N", false,
       "a matrix download falls silent at its N-th byte: nothing is answered any more"},
      {"drop-byte", "N", true, "the N-th byte of output (from 1) is lost"},
      {"change-byte", "N", true, "the N-th byte of output (from 1) arrives changed"},
      {"bad-checksum", "N", true, "the N-th binary record with a checksum carries a wrong one"},
      {"bad-echo", "BLOCK", true,
       "one wrong echo in the first \"FW\" line of block BLOCK (e.g. 0500); twice: two"},
      {"bad-readback", "BLOCK", true, "the \"FR\" read-back of block BLOCK differs by a digit"},
      {"fault", "KIND", false,
       "a fault of the line: silence, drop-byte, change-byte, nak (the next ACK arrives as "
       "NAK), flood (monitor reports back to back), gone (the device disappears) or lose (the "
       "host's line fault-after never reaches the controller, from its fault-occurrence on)"},
      {"fault-after", "LINE", false,
       "the fault's phase begins with this command line of the host (^T, ^W: that character)"},
      {"fault-occurrence", "N", false, "the N-th time the host sends it (default 1)"},
      {"fault-at", "N", false,
       "the fault strikes at byte N (from 0) of the answer after the line's echo (default 0)"},
      {"line", "MODEL", false,
       "how the controller's bytes reach the host: whole (each reply at once, the default), "
       "uart (one byte at a time at the baud rate), usb:MS (in packets behind a latency timer "
       "of MS milliseconds, e.g. usb:1, usb:16), slow:MS (a pause of MS milliseconds before "
       "each byte)"},
      {"baud", "RATE", false, "the line's baud rate, ten bits a byte (default 115200)"},
  };
  return table;
}

SimOptions ParseSimOptions(std::string_view text) {
  SimOptions options;
  if (text.empty()) return options;
  const auto& table = SimOptionTable();
  LineFault fault;
  std::string faultPart;  // an option of the fault's that came without fault=KIND
  for (std::string_view item : SplitItems(text)) {
    if (item.empty()) continue;
    auto eq = item.find('=');
    std::string name = Lower(item.substr(0, eq));
    bool hasValue = eq != std::string_view::npos;
    std::string_view value = hasValue ? Unquote(item.substr(eq + 1)) : std::string_view();
    auto info = std::find_if(table.begin(), table.end(),
                             [&](const SimOptionInfo& o) { return o.name == name; });
    if (info == table.end()) Bad(name, "unknown option");
    bool isFlag = info->valueName.empty();
    if (!isFlag && !hasValue) Bad(name, "needs a value");

    if (name == "firmware") {
      ToDouble(name, value);
      options.firmware = std::string(value);
    } else if (name == "startup") {
      options.startup = std::string(value);
    } else if (name == "monitor") {
      if (!ParseMonitorCondition(value)) Bad(name, "expects AXIS>COUNTS or AXIS<COUNTS");
      options.monitor.emplace_back(value);
    } else if (name == "load") {
      std::array<double, 6> load{};
      std::size_t start = 0;
      for (int i = 0; i < 6; ++i) {
        auto colon = value.find(':', start);
        if ((i < 5) == (colon == std::string_view::npos))
          Bad(name, "expects six values a:b:c:d:e:f");
        load[static_cast<std::size_t>(i)] = ToDouble(name, value.substr(start, colon - start));
        start = colon + 1;
      }
      options.load = load;
    } else if (name == "vary") {
      options.vary = ToDouble(name, value);
    } else if (name == "noise") {
      options.noise = ToDouble(name, value);
    } else if (name == "seed") {
      options.seed = ToCount(name, value);
    } else if (name == "lf") {
      options.lineFeeds = ToSwitch(name, value);
    } else if (name == "unlock") {
      if (value.empty()) Bad(name, "needs a code");
      options.unlock = std::string(value);
    } else if (name == "silence") {
      if (value.empty()) Bad(name, "needs a command");
      options.silenceFrom = std::string(value);
    } else if (name == "refuse") {
      if (value.empty()) Bad(name, "needs a command");
      options.refuse.emplace_back(value);
    } else if (name == "store-seconds") {
      options.storeSeconds = ToDouble(name, value);
      if (options.storeSeconds < 0 || options.storeSeconds > 60) Bad(name, "expects 0 to 60");
    } else if (name == "download-wrong-byte") {
      options.downloadWrongByte = ToCount(name, value);
    } else if (name == "download-nak-byte") {
      options.downloadNakByte = ToCount(name, value);
    } else if (name == "download-silent-byte") {
      options.downloadSilentByte = ToCount(name, value);
    } else if (name == "drop-byte") {
      options.dropBytes.push_back(ToCount(name, value));
    } else if (name == "change-byte") {
      options.changeBytes.push_back(ToCount(name, value));
    } else if (name == "bad-checksum") {
      options.badChecksums.push_back(ToCount(name, value));
    } else if (name == "bad-echo" || name == "bad-readback") {
      if (value.size() != 4) Bad(name, "expects a block code of four characters, e.g. 0500");
      (name == "bad-echo" ? options.badEchoes : options.badReadbacks).push_back(Upper(value));
    } else if (name == "fault") {
      auto kind = FaultKindNamed(Lower(value));
      if (!kind) Bad(name, "expects silence, drop-byte, change-byte, nak, flood, gone or lose");
      fault.kind = *kind;
      options.fault = fault;
    } else if (name == "fault-after") {
      if (value.empty()) Bad(name, "needs a command line, ^T or ^W");
      fault.after = std::string(value);
      faultPart = name;
    } else if (name == "fault-occurrence") {
      std::uint64_t n = ToCount(name, value);
      if (n < 1 || n > 1000000) Bad(name, "expects a whole number from 1");
      fault.occurrence = static_cast<int>(n);
      faultPart = name;
    } else if (name == "line") {
      auto line = ParseLineModel(Lower(value));
      if (!line) Bad(name, "expects whole, uart, usb:MS or slow:MS (MS from above 0 to 10000)");
      options.line = *line;
    } else if (name == "baud") {
      std::uint64_t rate = ToCount(name, value);
      if (rate < 300 || rate > 1000000) Bad(name, "expects a rate from 300 to 1000000");
      options.baud = static_cast<int>(rate);
    } else if (name == "fault-at") {
      fault.at = ToCount(name, value);
      faultPart = name;
    } else {
      // The plain flags: present means on, "=0" turns one off again.
      bool on = hasValue ? ToSwitch(name, value) : true;
      if (name == "loaded") options.loaded = on;
      if (name == "nvram-corrupt") options.nvramCorrupt = on;
      if (name == "microcode-corrupt") options.microcodeCorrupt = on;
      if (name == "monitoring") options.monitoring = on;
      if (name == "off") options.off = on;
      if (name == "no-delays") options.noDelays = on;
      if (name == "tf-no-comma") options.frameLineEndsWithValue = on;
    }
  }
  if (options.fault) {
    fault.kind = options.fault->kind;
    options.fault = fault;
  } else if (!faultPart.empty()) {
    Bad(faultPart, "needs fault=KIND");
  }
  return options;
}

}  // namespace brellix::sim
