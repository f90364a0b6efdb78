// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "sim/SimOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <stdexcept>

#include "MonitorConditionText.h"
#include "ReplyText.h"

namespace brellix::sim {

namespace {

// Turns a text of comma-separated name=value items into SimOptions, driven by one table whose rows
// pair an option's help with the function that applies its value. ParseSimOptions splits the text,
// finds the row of each item and lets it write into a shared Parse record. Faults are gathered
// there and go into the result only after the last item, because their parts may come in any
// order. Bad input ends in std::invalid_argument, which names the option where one is at fault.
// SimOptionTable publishes the help half of the same rows, so help and parser cannot drift apart.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Being [[noreturn]], it lets ToSwitch end without a return value and lets the callers go on as if
// the value were good.
[[noreturn]] void Bad(std::string_view name, std::string_view why) {
  throw std::invalid_argument("sim option '" + std::string(name) + "': " + std::string(why));
}

// The whole value must be one number: from_chars stops at the first character it cannot use, so
// "1.5x" is caught by the end check. It ignores the locale and takes neither a leading space nor a
// plus sign.
double ToDouble(std::string_view name, std::string_view value) {
  double out = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
  if (ec != std::errc() || end != value.data() + value.size() || value.empty()) {
    Bad(name, "'" + std::string(value) + "' is not a number");
  }
  return out;
}

// The unsigned target makes from_chars refuse a minus sign, and a number beyond 64 bits sets ec,
// so both are reported as not a whole number.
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
  // The items are views into the text given, so that text must outlive them. For example,
  // a,startup="x,y" gives two items, the second with its quotes still on.
  std::vector<std::string_view> items;
  bool quoted = false;
  std::size_t start = 0;
  // Runs one step past the last character so that the final item is pushed by the same branch as
  // the others; an empty text gives one empty item.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || (text[i] == ',' && !quoted)) {
      // A comma only gets here outside quotes, so this can be true only at the end of the text.
      if (quoted) throw std::invalid_argument("sim options: a quote is not closed");
      items.push_back(text.substr(start, i - start));
      start = i + 1;
    } else if (text[i] == '"') {
      // There is no escape for a quote: each one switches the state, wherever it stands in the
      // item.
      quoted = !quoted;
    }
  }
  return items;
}

// Takes off one surrounding pair only; quotes inside the value stay. The size check keeps a lone
// quote from counting as both the opening and the closing one.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

// Gives other code the same splitting that ParseSimOptions uses, quotes left on. The views point
// into the caller's text, and an unclosed quote throws.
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

namespace {

// The options being built from one text, with what is gathered across items.
struct Parse {
  SimOptions options;
  LineFault fault;  // fault=KIND and its parts, in any order
  // Tells a given fault=KIND from the default kind that the fault holds anyway.
  bool faultSet = false;
  std::string faultPart;  // a part of the fault's that came without fault=KIND
  // Kept as a switch rather than added as a fault at once, so that a later off=0 can still take it
  // back.
  bool off = false;
  // The lasting faults of the older spellings, by the option that set them.
  std::map<std::string_view, std::vector<LineFault>> lasting;
};

// What one option does with its value; a flag's value is empty when none was given.
using Apply = void (*)(Parse& p, std::string_view name, std::string_view value, bool hasValue);

struct OptionRow {
  SimOptionInfo info;
  Apply apply;
};

// The bare name and an empty value differ: "loaded" turns the flag on, while "loaded=" reaches
// ToSwitch with an empty text and is refused.
bool FlagValue(std::string_view name, std::string_view value, bool hasValue) {
  // Present means on; "=0" turns one off again.
  return hasValue ? ToSwitch(name, value) : true;
}

// A fault the controller has from power-on, in the older spelling of one option: a repeatable
// option adds one, the others replace the one they set before.
void Lasting(Parse& p, std::string_view name, bool repeatable, const LineFault& fault) {
  // The first use of an option creates its empty list here.
  std::vector<LineFault>& set = p.lasting[name];
  if (!repeatable) set.clear();
  set.push_back(fault);
}

// Byte N of the controller's output from power-on (from 1; 0: none).
void OutputByteFault(Parse& p, std::string_view name, std::string_view value, FaultKind kind) {
  const std::uint64_t n = ToCount(name, value);
  // A zero adds nothing, but it also leaves the faults of earlier items with this option in place,
  // unlike the download options, where 0 clears.
  if (n == 0) return;
  // The option counts bytes from 1 and the fault from 0, so drop-byte=5 is stored as position 4.
  Lasting(p, name, true, {kind, "", 1, n - 1, FaultPhase::kLine});
}

// Byte N the host sends in a matrix download (the tool frame byte is 1; 0: none).
void DownloadByteFault(Parse& p, std::string_view name, std::string_view value, FaultKind kind) {
  const std::uint64_t n = ToCount(name, value);
  // Cleared before the test for zero, so that a later download-nak-byte=0 cancels an earlier one.
  p.lasting[name].clear();
  // No shift by one here, since positions in a download count the tool frame byte as 1.
  if (n != 0) Lasting(p, name, false, {kind, "", 1, n, FaultPhase::kDownload});
}

// What a kind does on the line, or in a download; empty where it never strikes.
std::string_view EffectIn(const FaultKindInfo& info, bool download) {
  return download ? info.inDownload : info.onLine;
}

// The kinds that strike on the line (or in a download), from the kinds' table: "silence,
// drop-byte, ... or lose", each with what it does there when `explained`.
std::string KindsText(bool download, bool explained) {
  std::vector<const FaultKindInfo*> kinds;
  for (const FaultKindInfo& info : FaultKindTable()) {
    if (!EffectIn(info, download).empty()) kinds.push_back(&info);
  }
  std::string text;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // The last name is joined by "or" and those before it by commas, so three kinds read "a, b or
    // c".
    if (i > 0) text += i + 1 == kinds.size() ? " or " : ", ";
    text += kinds[i]->name;
    if (explained) text += " (" + std::string(EffectIn(*kinds[i], download)) + ")";
  }
  return text;
}

// The match is exact, so a caller with user text lower-cases it first; an unknown name gives null.
const FaultKindInfo* KindNamed(std::string_view name) {
  const auto& table = FaultKindTable();
  auto info = std::find_if(table.begin(), table.end(),
                           [&](const FaultKindInfo& k) { return k.name == name; });
  return info == table.end() ? nullptr : &*info;
}

// Built once from the kinds' table, so a kind added there shows up in the help without a change
// here.
const std::string& FaultOptionHelp() {
  static const std::string help =
      "a fault of the line: " + KindsText(false, true) +
      "; with fault-in=download, of a matrix download: " + KindsText(true, true);
  return help;
}

// The fault=KIND form once all its parts are read: a kind that strikes where it is placed.
void CheckFault(const Parse& p) {
  // The phase is settled only when all items are read, which is why this check cannot sit in the
  // functions of fault or fault-in.
  const bool download = p.fault.phase == FaultPhase::kDownload;
  // The kind came from a row of the kinds' table, so its name leads back to that row. The lookup
  // is dereferenced directly and relies on FaultKindName giving the same name the table holds.
  if (EffectIn(*KindNamed(FaultKindName(p.fault.kind)), download).empty()) {
    Bad("fault", download ? "expects " + KindsText(true, false) + " with fault-in=download"
                          : "expects " + KindsText(false, false));
  }
  // An occurrence of 1 is also the default, so fault-occurrence=1 passes with a download as if it
  // had not been given.
  if (download && (!p.fault.after.empty() || p.fault.occurrence != 1)) {
    Bad("fault-in", "download takes fault-at alone, not fault-after or fault-occurrence");
  }
}

// The order of the rows matters twice: SimOptionTable lists the options in it, and ParseSimOptions
// appends the lasting faults in it. The static is built once, even when ports opened on several
// threads arrive together, and its names live as long as the program, which the keys of
// Parse::lasting need.
const std::vector<OptionRow>& OptionRows() {
  static const std::vector<OptionRow> rows = {
      {{"firmware", "VERSION", false, "firmware version the banner shows (5.20, 6.01, ...)"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         // Called only for its check. The text itself is kept, because a number would lose the
         // spelling of a version such as 5.20.
         ToDouble(name, value);
         p.options.firmware = std::string(value);
       }},
      {{"loaded", "", false, "banner says \"Loaded:\" (6.0 or later: 16-bit matrix, wide fields)"},
       [](Parse& p, std::string_view name, std::string_view value, bool hasValue) {
         p.options.loaded = FlagValue(name, value, hasValue);
       }},
      {{"nvram-corrupt", "", false, "the next restart reports \"!! NVRAM corrupted !!\""},
       [](Parse& p, std::string_view name, std::string_view value, bool hasValue) {
         p.options.nvramCorrupt = FlagValue(name, value, hasValue);
       }},
      {{"microcode-corrupt", "", false, "only the boot loader runs: Ctrl-W is echoed"},
       [](Parse& p, std::string_view name, std::string_view value, bool hasValue) {
         p.options.microcodeCorrupt = FlagValue(name, value, hasValue);
       }},
      {{"startup", "COMMANDS", false, "start-up buffer, commands split by ';' (quote commas)"},
       [](Parse& p, std::string_view, std::string_view value, bool) {
         p.options.startup = std::string(value);
       }},
      {{"monitor", "CONDITION", true, "monitor condition AXIS>COUNTS or AXIS<COUNTS, e.g. fz>400"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         // The parsed condition is dropped; only the text goes into the options, in the case the
         // user wrote it.
         if (!ParseMonitorCondition(value)) Bad(name, "expects AXIS>COUNTS or AXIS<COUNTS");
         p.options.monitor.emplace_back(value);
       }},
      {{"monitoring", "", false, "sensor monitoring on at power-on"},
       [](Parse& p, std::string_view name, std::string_view value, bool hasValue) {
         p.options.monitoring = FlagValue(name, value, hasValue);
       }},
      {{"load", "FX:FY:FZ:TX:TY:TZ", false, "load on the sensor, force and torque units"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         std::array<double, 6> load{};
         std::size_t start = 0;
         for (int i = 0; i < 6; ++i) {
           auto colon = value.find(':', start);
           // The first five values must be followed by a colon and the sixth must not be, so too
           // few and too many values both fail here. With "1:2:3" the third value finds no colon
           // while i is 2, and is refused.
           if ((i < 5) == (colon == std::string_view::npos))
             Bad(name, "expects six values a:b:c:d:e:f");
           // For the sixth value colon is npos; the huge length that results is cut by substr to
           // the rest of the text.
           load[static_cast<std::size_t>(i)] = ToDouble(name, value.substr(start, colon - start));
           start = colon + 1;
         }
         p.options.load = load;
       }},
      {{"vary", "AMPLITUDE", false, "slow seeded variation of every load axis, same units"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         p.options.vary = ToDouble(name, value);
       }},
      {{"noise", "COUNTS", false, "seeded noise on every reading, in counts"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         p.options.noise = ToDouble(name, value);
       }},
      {{"seed", "N", false, "seed of the variation and the noise"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         p.options.seed = ToCount(name, value);
       }},
      {{"lf", "0|1", false, "line feeds after the controller's carriage returns (default 1)"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         // This option has a value name, so a bare "lf" is refused before it gets here and
         // FlagValue is not needed.
         p.options.lineFeeds = ToSwitch(name, value);
       }},
      {{"unlock", "CODE", false, "unlock code of protected commands (default KVM3158926)"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         // ParseSimOptions only catches a missing equals sign; "unlock=" or a pair of empty quotes
         // still arrives here as an empty value.
         if (value.empty()) Bad(name, "needs a code");
         p.options.unlock = std::string(value);
       }},
      // The older spellings of faults follow, each the same fault as its fault=KIND form.
      {{"silence", "COMMAND", false, "from the first line starting with COMMAND on: silence"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         if (value.empty()) Bad(name, "needs a command");
         // Not repeatable, so a second silence= replaces the first.
         Lasting(p, name, false,
                 {FaultKind::kSilence, std::string(value), 1, 0, FaultPhase::kLineStarting});
       }},
      {{"off", "", false, "the controller is switched off and never answers"},
       [](Parse& p, std::string_view name, std::string_view value, bool hasValue) {
         // Only noted here; ParseSimOptions makes the fault after the last item, so "off,off=0"
         // leaves the controller on.
         p.off = FlagValue(name, value, hasValue);
       }},
      {{"refuse", "COMMAND", true,
        "command lines starting with COMMAND are refused (NAK E102), e.g. DX or DSfc"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         if (value.empty()) Bad(name, "needs a command");
         // Each use adds a prefix, stored in the case it was written, as in DSfc.
         p.options.refuse.emplace_back(value);
       }},
      {{"store-seconds", "SECONDS", false,
        "how long \"RS\" takes to write the permanent memory before its ACK (default 0.25)"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         p.options.storeSeconds = ToDouble(name, value);
         // Both limits are accepted themselves.
         if (p.options.storeSeconds < 0 || p.options.storeSeconds > 60) {
           Bad(name, "expects 0 to 60");
         }
       }},
      {{"tf-no-comma", "", false,
        "the \"TF\" value ends with its sixth number, no comma after it; the serial number "
        "follows on a line of its own"},
       [](Parse& p, std::string_view name, std::string_view value, bool hasValue) {
         p.options.frameLineEndsWithValue = FlagValue(name, value, hasValue);
       }},
      {{"no-delays", "", false,
        "answer at once, no line rate: a stream sends records back to back as fast as it is "
        "read (for benchmarks; the default is the controller's own timing)"},
       [](Parse& p, std::string_view name, std::string_view value, bool hasValue) {
         p.options.noDelays = FlagValue(name, value, hasValue);
       }},
      {{"download-wrong-byte", "N", false,
        "a matrix download stores its N-th byte (the tool frame byte is 1) with the top bit "
        "flipped, and echoes it right"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         DownloadByteFault(p, name, value, FaultKind::kWrongByte);
       }},
      {{"download-nak-byte", "N", false,
        "a matrix download answers its N-th byte with NAK and a report, and ends"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         DownloadByteFault(p, name, value, FaultKind::kNakForAck);
       }},
      {{"download-silent-byte", "N", false,
        "a matrix download falls silent at its N-th byte: nothing is answered any more"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         DownloadByteFault(p, name, value, FaultKind::kSilence);
       }},
      {{"drop-byte", "N", true, "the N-th byte of output (from 1) is lost"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         OutputByteFault(p, name, value, FaultKind::kDropByte);
       }},
      {{"change-byte", "N", true,
        "the N-th byte of output (from 1) arrives changed, its lowest bit flipped"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         OutputByteFault(p, name, value, FaultKind::kChangeByte);
       }},
      {{"bad-checksum", "N", true, "the N-th binary record with a checksum carries a wrong one"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         // Goes into a list of its own as the number given, counted from 1, and not among the
         // lasting faults.
         p.options.badChecksums.push_back(ToCount(name, value));
       }},
      {{"bad-echo", "BLOCK", true,
        "one wrong echo in the first \"FW\" line of block BLOCK (e.g. 0500); twice: two"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         // Only the length is checked, not which characters these are; upper-casing then makes
         // 05a0 and 05A0 the same block.
         if (value.size() != 4) Bad(name, "expects a block code of four characters, e.g. 0500");
         // A block given twice stays in the list twice, which is how two wrong echoes are asked
         // for.
         p.options.badEchoes.push_back(Upper(value));
       }},
      {{"bad-readback", "BLOCK", true, "the \"FR\" read-back of block BLOCK differs by a digit"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         if (value.size() != 4) Bad(name, "expects a block code of four characters, e.g. 0500");
         p.options.badReadbacks.push_back(Upper(value));
       }},
      {{"fault", "KIND", false, FaultOptionHelp()},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         const FaultKindInfo* kind = KindNamed(Lower(value));
         if (!kind) {
           Bad(name, "expects " + KindsText(false, false) + ", or with fault-in=download " +
                         KindsText(true, false));
         }
         // Sets the kind alone, so that parts read earlier, such as fault-at, keep their values.
         p.fault.kind = kind->kind;
         p.faultSet = true;
       }},
      {{"fault-after", "LINE", false,
        "the fault's phase begins with this command line of the host (^T, ^W: that character)"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         if (value.empty()) Bad(name, "needs a command line, ^T or ^W");
         p.fault.after = std::string(value);
         // Remembered so that ParseSimOptions can name this option if no fault=KIND ever comes.
         p.faultPart = name;
       }},
      {{"fault-occurrence", "N", false, "the N-th time the host sends it (default 1)"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         std::uint64_t n = ToCount(name, value);
         // The upper bound also keeps the number within an int for the cast below.
         if (n < 1 || n > 1000000) Bad(name, "expects a whole number from 1");
         p.fault.occurrence = static_cast<int>(n);
         p.faultPart = name;
       }},
      {{"fault-at", "N", false,
        "the fault strikes at byte N (from 0) of the answer after the line's echo (default 0); "
        "in a download, at the host's byte N of it (the tool frame byte is 1)"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         // Counts from 0 on the line, unlike drop-byte: fault-at=4 means the position that
         // drop-byte=5 stores.
         p.fault.at = ToCount(name, value);
         p.faultPart = name;
       }},
      {{"fault-in", "line|download", false,
        "where the fault strikes: on the line (the default) or in a matrix download"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         const std::string where = Lower(value);
         if (where != "line" && where != "download") Bad(name, "expects line or download");
         // Whether the kind can strike in this place is left to CheckFault, since fault=KIND may
         // still follow.
         p.fault.phase = where == "download" ? FaultPhase::kDownload : FaultPhase::kLine;
         p.faultPart = name;
       }},
      {{"line", "MODEL", false,
        "how the controller's bytes reach the host: whole (each reply at once, the default), "
        "uart (one byte at a time at the baud rate), usb:MS (in packets behind a latency timer "
        "of MS milliseconds, e.g. usb:1, usb:16), slow:MS (a pause of MS milliseconds before "
        "each byte)"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         auto line = ParseLineModel(Lower(value));
         if (!line) Bad(name, "expects whole, uart, usb:MS or slow:MS (MS from above 0 to 10000)");
         p.options.line = *line;
       }},
      {{"baud", "RATE", false, "the line's baud rate, ten bits a byte (default 115200)"},
       [](Parse& p, std::string_view name, std::string_view value, bool) {
         std::uint64_t rate = ToCount(name, value);
         // Besides ruling out odd rates, the range makes the cast to int lossless.
         if (rate < 300 || rate > 1000000) Bad(name, "expects a rate from 300 to 1000000");
         p.options.baud = static_cast<int>(rate);
       }},
  };
  return rows;
}

}  // namespace

// Copies the help part of each row once, in row order, so callers never see the apply functions.
const std::vector<SimOptionInfo>& SimOptionTable() {
  static const std::vector<SimOptionInfo> table = [] {
    std::vector<SimOptionInfo> out;
    for (const OptionRow& row : OptionRows()) out.push_back(row.info);
    return out;
  }();
  return table;
}

// Items are applied from left to right, so for an option that holds one value the last item wins.
// SimBackend's WithDefaultLine counts on this when it puts its line= in front of the port's own
// options.
SimOptions ParseSimOptions(std::string_view text) {
  Parse p;
  if (text.empty()) return p.options;
  const auto& rows = OptionRows();
  for (std::string_view item : SplitItems(text)) {
    // Doubled or trailing commas are harmless: "lf=0,,seed=3," holds two options.
    if (item.empty()) continue;
    auto eq = item.find('=');
    // Without an equals sign eq is npos and the whole item becomes the name. Blanks are not
    // trimmed, so " seed=3" is an unknown option.
    std::string name = Lower(item.substr(0, eq));
    bool hasValue = eq != std::string_view::npos;
    // Only the first equals sign splits, so a value may contain more of them.
    std::string_view value = hasValue ? Unquote(item.substr(eq + 1)) : std::string_view();
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const OptionRow& r) { return r.info.name == name; });
    if (row == rows.end()) Bad(name, "unknown option");
    // A row with an empty value name is a flag and may stand alone.
    if (!row->info.valueName.empty() && !hasValue) Bad(name, "needs a value");
    // Passes the row's name and not the local copy: Lasting keeps it as a map key beyond this pass
    // of the loop, when the local string is gone.
    row->apply(p, row->info.name, value, hasValue);
  }
  if (p.off) p.options.faults.push_back({FaultKind::kSilence, "", 1, 0, FaultPhase::kLine});
  // Walks the rows and not the map, so the faults come in table order whatever the order in the
  // text: a silence goes before a drop-byte even when written after it.
  for (const OptionRow& row : rows) {
    auto set = p.lasting.find(row.info.name);
    if (set == p.lasting.end()) continue;
    p.options.faults.insert(p.options.faults.end(), set->second.begin(), set->second.end());
  }
  if (p.faultSet) {
    CheckFault(p);
    p.options.fault = p.fault;
  } else if (!p.faultPart.empty()) {
    // With several parts given and no kind, the message names the last one read.
    Bad(p.faultPart, "needs fault=KIND");
  }
  return p.options;
}

}  // namespace brellix::sim
