// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "ModelCore.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "MonitorConditionText.h"
#include "ReplyText.h"
#include "brellix/WireBytes.h"

namespace brellix::sim {

namespace {

// Plays a force/torque controller in simulated time: host bytes go in, and echoes, replies,
// records and monitor reports come out, each with a due time. Receive first brings time-driven
// output up to date through Advance, then gives each byte to the handler for the current mode; in
// command mode a carriage return sends the collected line through ExecuteLine. Output passes
// through EmitAt into one queue whose due times never decrease, and TakeOutput hands over what is
// due. Settings live twice, in permanent and run memory, and Restart copies the first over the
// second. The clock now_ moves only forward.
constexpr double kReplyDelay = 0.001;  // a command's reply follows its carriage return
constexpr double kFloodPeriod = 0.05;  // a tripped monitor condition reports this often
constexpr double kBacklog = 5.0;       // periodic output older than this is lost
constexpr std::size_t kMaxLine = 255;
constexpr std::size_t kPeakSamples = 20000;  // at most this many samples per peak update
// Without delays a stream keeps this much output waiting, made afresh as it is taken.
constexpr std::size_t kStreamBurst = 4096;

ToolFrame BaseFrame(const FrameCalibration& calibration, bool wholeTorqueUnit) {
  ToolFrame frame;
  frame.defined = true;
  frame.name = "BASE";
  frame.calibration = calibration;
  frame.calInfo = MakeCalInfo(calibration.fcounts, calibration.tcounts, calibration.serial, "N",
                              wholeTorqueUnit ? "N-m" : "N", "m");
  return frame;
}

}  // namespace

CalInfoRecord MakeCalInfo(double countsPerForce, double countsPerTorque, std::string_view serial,
                          std::string_view forceUnit, std::string_view torqueUnit,
                          std::string_view distanceUnit) {
  CalInfoRecord record{};
  PutRecordDouble(record, calinfo::kCountsPerForce, countsPerForce);
  PutRecordDouble(record, calinfo::kCountsPerTorque, countsPerTorque);
  PutRecordText(record, calinfo::kSerial, serial);
  PutRecordText(record, calinfo::kForceUnit, forceUnit);
  PutRecordText(record, calinfo::kTorqueUnit, torqueUnit);
  PutRecordText(record, calinfo::kDistanceUnit, distanceUnit);
  // Sealing comes last because the checksum covers every field written above.
  SealCalInfo(record);
  return record;
}

// Stores the low eight bits of the sum of all bytes before the last in the last byte, so a sum of
// 0x1234 leaves 0x34. A field changed afterwards needs a new seal.
void SealCalInfo(CalInfoRecord& record) {
  unsigned sum = 0;
  for (int i = 0; i < kCalInfoSize - 1; ++i) sum += record[static_cast<std::size_t>(i)];
  record[kCalInfoSize - 1] = static_cast<std::uint8_t>(sum & 0xFF);
}

void PutRecordDouble(CalInfoRecord& record, std::size_t offset, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (std::size_t i = 0; i < 8; ++i) {
    record[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
}

double RecordDouble(const CalInfoRecord& record, std::size_t offset) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < 8; ++i) bits |= std::uint64_t{record[offset + i]} << (8 * i);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Text longer than the field is cut without a terminator, and shorter text is filled up with
// zeros, so nothing of an earlier value remains.
void PutRecordText(CalInfoRecord& record, CalInfoField field, std::string_view text) {
  for (std::size_t i = 0; i < field.size; ++i) {
    record[field.offset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
  }
}

// Drops 0x00 and 0xFF wherever they stand, so both zero padding and a field still filled with 0xFF
// read as no text.
std::string RecordText(const CalInfoRecord& record, CalInfoField field) {
  std::string out;
  for (std::size_t i = 0; i < field.size; ++i) {
    std::uint8_t b = record[field.offset + i];
    if (b != 0 && b != 0xFF) out.push_back(static_cast<char>(b));
  }
  return out;
}

ModelCore::ModelCore(SimOptions opts) : options(std::move(opts)), transducer_(options) {
  load = options.load;
  ControllerMemory& memory = state.permanent;
  memory.lineFeeds = options.lineFeeds;
  memory.monitoring = options.monitoring;
  memory.zipMacros[0] = options.startup;
  memory.matrix16 = options.loaded;
  memory.nvramCorrupt = options.nvramCorrupt;
  for (const std::string& text : options.monitor) {
    // A condition that does not parse is left out silently, and those after it move up one index.
    if (auto condition = ParseMonitorCondition(text)) memory.conditions.push_back(*condition);
  }
  // The fill has to come before frame 0 is set, or it would wipe the record BaseFrame has just
  // made.
  for (ToolFrame& frame : memory.frames) frame.calInfo.fill(0xFF);
  memory.frames[0] = BaseFrame(transducer_.FactoryCalibration(), options.FirmwareNumber() >= 6.0);
  // The run-time copy is taken once permanent memory is complete, so both start out equal.
  state.run = memory;
  state.bootLoader = options.microcodeCorrupt;
  nextFloodAt_ = kFloodPeriod;
}

// ---------------------------------------------------------------------------------------------
// Output timing

double ModelCore::Emit(std::string_view bytes, double delay) {
  return EmitAt(now_ + delay, bytes);
}

// Queues bytes for the host and returns the time they really leave, which callers use to time what
// follows. A due time earlier than the last one is raised to it: with lastDue_ at 1.5, a request
// for 1.2 leaves at 1.5. This keeps the queue sorted in the order of the calls.
double ModelCore::EmitAt(double due, std::string_view bytes) {
  if (options.noDelays) due = now_;
  due = std::max(due, lastDue_);
  // Moves on even when nothing is queued below, so silent or empty output still holds its place in
  // time.
  lastDue_ = due;
  if (silenced_ || bytes.empty()) return due;
  // Output with the same due time joins the last chunk, and TakeOutput then reports one end for
  // both.
  if (!queue_.empty() && queue_.back().due == due) {
    queue_.back().bytes.append(bytes);
  } else {
    queue_.push_back({due, std::string(bytes)});
  }
  return due;
}

// Reports pause where they would break into the editor, a download or the NVRAM question.
// Mode::Confirm is not among these, so they go on while that question waits for its answer.
bool ModelCore::FloodActive() const {
  return state.run.monitoring && !state.run.conditions.empty() && mode_ != Mode::NvramWait &&
         mode_ != Mode::Editor && mode_ != Mode::EditorModify && mode_ != Mode::Download &&
         !state.bootLoader;
}

// Has to agree with what FormatRecord builds, since RecordPeriod takes its line time from here.
// Six axes in narrow binary fields give 1 + 6 * 2 = 13 bytes, or 14 with a checksum; as hex text
// they give 1 + 6 * 5 = 31 characters and the line end.
std::size_t ModelCore::RecordLength() const {
  // Records carry the six force and torque axes; the resultants FR and TR never travel in them.
  std::size_t axes = 0;
  for (int i = 0; i < 6; ++i) axes += (state.axisMask >> i) & 1;
  std::size_t length;
  if (state.binary) {
    length = state.dataType == 2 ? 1 + axes * (Wide() ? 3 : 2) : 13;
    if (state.checksum) ++length;
  } else {
    length = state.dataType == 0 ? 31 : state.dataType == 1 ? 43 : 1 + axes * (Wide() ? 9 : 7);
    length += state.run.lineFeeds ? 2 : 1;
  }
  return length;
}

double ModelCore::RecordPeriod() const {
  double sampling = 1.0 / std::max(1, state.run.sampleFrequency);
  double line = static_cast<double>(RecordLength()) / LineBytesPerSecond();
  return std::max(sampling, line);
}

void ModelCore::ChangeLoad(const std::array<double, 6>& newLoad) {
  // The time up to now belongs to the old load, so its peaks are taken before the load is
  // replaced.
  UpdatePeaks(now_);
  load = newLoad;
}

// Merges two timelines, stream records and monitor ticks, and emits them in time order until both
// lie after `now`. Without delays the records have no times of their own and FillStream makes them
// instead.
void ModelCore::Advance(double now) {
  if (state.run.collectPeaks) UpdatePeaks(now);
  const double inf = std::numeric_limits<double>::infinity();
  for (;;) {
    double record = state.streaming && !options.noDelays ? nextRecordAt_ : inf;
    double flood = FloodActive() ? nextFloodAt_ : inf;
    double t = std::min(record, flood);
    if (t > now) break;
    // Both timelines skip whole periods, which keeps their ticks on the same grid. With now at 20
    // and a flood tick due at 2, skipTo is 15 and the tick moves on by 260 periods of 0.05 s.
    // Skipped records are not counted as streamed.
    if (now - t > kBacklog) {
      // Nobody took the output for a long time: what the controller sent then is gone.
      double skipTo = now - kBacklog;
      if (state.streaming && nextRecordAt_ < skipTo) {
        double period = RecordPeriod();
        nextRecordAt_ += std::ceil((skipTo - nextRecordAt_) / period) * period;
      }
      if (nextFloodAt_ < skipTo) {
        nextFloodAt_ += std::ceil((skipTo - nextFloodAt_) / kFloodPeriod) * kFloodPeriod;
      }
      continue;
    }
    if (record <= flood) {
      // The reading is for the moment the record is due, not for the moment the output is fetched.
      std::string bytes = FormatRecord(record);
      if (!state.binary) bytes += Nl();
      EmitAt(record, bytes);
      ++state.recordsStreamed;
      // The period is worked out afresh for each record, so a changed rate or layout counts from
      // the next one on.
      nextRecordAt_ += RecordPeriod();
    } else {
      Reading reading = ReadingAt(flood);
      if (reading.firingCondition >= 0) {
        const auto& c = state.run.conditions[static_cast<std::size_t>(reading.firingCondition)];
        std::string text =
            "Monitor condition " + std::to_string(reading.firingCondition) + ": " + c.text;
        EmitAt(flood, MonitorReport(reading.firingCondition, text));
      }
      // The tick moves on even when no condition fires; otherwise the loop would meet the same
      // time for ever.
      nextFloodAt_ += kFloodPeriod;
    }
  }
  if (options.noDelays) FillStream();
}

// Tops up the queue instead of following the clock, since without delays a stream would have no
// end. From an empty queue, 13-byte records stop at 316 of them, 4108 bytes, the first total not
// below kStreamBurst.
void ModelCore::FillStream() {
  if (!state.streaming || silenced_) return;
  std::size_t waiting = 0;
  for (const Chunk& chunk : queue_) waiting += chunk.bytes.size();
  while (waiting < kStreamBurst) {
    std::string bytes = FormatRecord(now_);
    if (!state.binary) bytes += Nl();
    EmitAt(now_, bytes);
    ++state.recordsStreamed;
    waiting += bytes.size();
  }
}

// Tries 50 ticks, 2.5 s ahead, without changing anything. When none fires it returns the end of
// that span, so the result is a time to look again and no promise of a report.
std::optional<double> ModelCore::NextFiringTick(double from) const {
  constexpr int kLookAhead = 50;
  for (int k = 0; k < kLookAhead; ++k) {
    double t = from + k * kFloodPeriod;
    if (ReadingAt(t).firingCondition >= 0) return t;
  }
  // Nothing fires soon; the caller looks again from then on.
  return from + kLookAhead * kFloodPeriod;
}

// Tells the caller when to fetch next, though a fetch at that time may still bring nothing.
// Records and reports are held to lastDue_ as EmitAt will hold them, and a silenced controller has
// only its queue left.
std::optional<double> ModelCore::NextOutputTime() const {
  std::optional<double> next;
  auto consider = [&](double t) { next = next ? std::min(*next, t) : t; };
  if (!queue_.empty()) consider(queue_.front().due);
  if (silenced_) return next;
  if (state.streaming) consider(options.noDelays ? now_ : std::max(nextRecordAt_, lastDue_));
  if (FloodActive()) {
    if (auto t = NextFiringTick(nextFloodAt_)) consider(std::max(*t, lastDue_));
  }
  return next;
}

std::string ModelCore::TakeOutput(double now, std::vector<std::size_t>* ends) {
  // A `now` earlier than one already seen counts as the later one.
  now_ = std::max(now_, now);
  Advance(now_);
  std::string out;
  // Testing the front is enough because EmitAt keeps the due times in order.
  while (!queue_.empty() && queue_.front().due <= now_) {
    out += queue_.front().bytes;
    queue_.pop_front();
    if (ends) ends->push_back(out.size());
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Input

void ModelCore::Receive(std::string_view bytes, double now) {
  now_ = std::max(now_, now);
  // Records and reports due before these bytes are made first, with the settings that held then,
  // and so they also precede the replies.
  Advance(now_);
  for (char c : bytes) {
    // Tested before each byte, so the rest of a buffer is ignored once the controller falls
    // silent.
    if (silenced_) return;
    HandleByte(c);
  }
}

// The order of these tests matters. The update dialogue comes before the boot loader because
// bootLoader is already set while an update runs, and its lines would otherwise go to
// HandleBootLoaderByte. The boot loader comes before Ctrl-W because without microcode there is
// nothing to restart.
void ModelCore::HandleByte(char c) {
  if (mode_ == Mode::UpdateQuestion || mode_ == Mode::Update) {
    HandleUpdateByte(c);
    return;
  }
  if (mode_ == Mode::Download) {
    HandleDownloadByte(c);  // every byte is data, the restart character among them
    return;
  }
  if (state.bootLoader) {
    HandleBootLoaderByte(c);
    return;
  }
  if (c == wire::kCtrlW) {
    Restart();
    return;
  }
  switch (mode_) {
    case Mode::NvramWait:
      // Any other byte is ignored without an echo, so only Y or a restart leads out of this state.
      if (c == 'Y' || c == 'y') {
        Emit("Y");
        ReinitializeMemory();
      }
      return;
    case Mode::Editor:
    case Mode::EditorModify:
      HandleEditorByte(c);
      return;
    case Mode::Confirm:
      if (c == wire::kCr) {
        Emit(EchoedCr());
        mode_ = Mode::Command;
        std::string_view answer = Trim(confirmLine_);
        // Only the first character after trimming counts, in either case; an empty line means no.
        bool yes = !answer.empty() && (answer[0] == 'Y' || answer[0] == 'y');
        // Permanent memory keeps its conditions, so a restart brings them back.
        if (yes) state.run.conditions.clear();
        Emit(Value(yes ? "All monitor conditions erased" : "Nothing erased"), kReplyDelay);
        confirmLine_.clear();
      } else if (c == '\b' || c == 127) {
        if (!confirmLine_.empty()) {
          confirmLine_.pop_back();
          Emit("\b \b");
        }
      } else if (c != wire::kLf && confirmLine_.size() < kMaxLine) {
        confirmLine_.push_back(c);
        Emit(std::string_view(&c, 1));
      }
      return;
    case Mode::Command:
    case Mode::UpdateQuestion:  // the update dialogue took its bytes above
    case Mode::Update:
    case Mode::Download:  // the download took its bytes above
      break;
  }

  if (c == wire::kCtrlT) {
    if (state.streaming) {
      // Ctrl-T ends a stream; the prompt follows the last record.
      state.streaming = false;
      Emit(">", kReplyDelay);
      return;
    }
    // The characters typed so far stay in line_, so a record can be asked for in the middle of a
    // command. In binary it goes out bare, with neither line end nor prompt.
    std::string record = FormatRecord(now_);
    if (!state.binary) record += Nl() + ">";
    Emit(record, kReplyDelay);
    return;
  }
  if (c == wire::kCr) {
    Emit(EchoedCr());
    std::string line = line_;
    line_.clear();
    HandleLine(line);
    return;
  }
  if (c == wire::kLf) return;  // terminals may send CR LF; the CR ends the line
  if (c == '\b' || c == 127) {
    if (!line_.empty()) {
      // The echo steps back, writes a blank and steps back again. Nothing is echoed for an empty
      // line, which leaves the prompt standing.
      line_.pop_back();
      Emit("\b \b");
    }
    return;
  }
  // Characters past the limit are dropped without an echo; the line still ends at its carriage
  // return.
  if (line_.size() < kMaxLine) {
    line_.push_back(c);
    Emit(std::string_view(&c, 1));
  }
}

void ModelCore::HandleLine(const std::string& line) {
  std::string_view command = Trim(line);
  if (command.empty()) {
    Emit(Ok(), kReplyDelay);
    return;
  }
  Reply reply = ExecuteLine(command, false);
  double due = Emit(reply.text, reply.delay);
  // Executing a command only marks the start; the stream is timed from the reply's real due time,
  // which Emit may have moved back, so the first record follows the acknowledgement.
  if (streamStartPending_) {
    streamStartPending_ = false;
    StartStream(due);
  }
  if (floodStartPending_) {
    floodStartPending_ = false;
    nextFloodAt_ = due + kFloodPeriod;
  }
}

// Tests the unlock code first, so the refusal list cannot block it, and then looks up the first
// two letters. Matching ignores case, but the handler gets its arguments as they were typed.
Reply ModelCore::ExecuteLine(std::string_view line, bool fromStartUp) {
  if (Upper(line) == Upper(options.unlock)) {
    state.unlocked = true;
    return {Ok()};
  }
  std::string upper = Upper(line);
  for (const std::string& refused : options.refuse) {
    // Each entry is a prefix: one of two letters refuses that command with any arguments, and a
    // longer one only lines that go on the same way.
    if (upper.starts_with(Upper(refused))) return Refuse(code::kBadArgument, "Refused");
  }
  // This also protects the substr(2) at the end, which needs two characters; a line of exactly two
  // passes empty arguments.
  if (upper.size() < 2) return Refuse(code::kUnknownCommand, "Unknown command");
  std::string_view mnemonic = std::string_view(upper).substr(0, 2);
  const auto& table = CommandTable();
  auto entry = std::find_if(table.begin(), table.end(),
                            [&](const Command& c) { return c.mnemonic == mnemonic; });
  if (entry == table.end()) return Refuse(code::kUnknownCommand, "Unknown command");
  if (fromStartUp &&
      (mnemonic == "ED" || mnemonic == "MD" || mnemonic == "DT" || mnemonic == "DF")) {
    // Nobody is there to answer the editor or a question during start-up.
    return Refuse(code::kBadArgument, "Not allowed in the start-up buffer");
  }
  return (this->*(entry->handler))(line.substr(2));
}

void ModelCore::StartStream(double firstReplyDue) {
  state.streaming = true;
  nextRecordAt_ = firstReplyDue + RecordPeriod();
}

// ---------------------------------------------------------------------------------------------
// Restart

void ModelCore::Restart() {
  // Output still on its way stops where the controller stops.
  while (!queue_.empty() && queue_.back().due > now_) queue_.pop_back();
  // The due time is pulled back along with the dropped chunks, or the start-up text would wait
  // behind output that no longer exists.
  lastDue_ = queue_.empty() ? now_ : std::max(now_, queue_.back().due);
  line_.clear();
  confirmLine_.clear();
  mode_ = Mode::Command;
  state.streaming = false;

  // Settings not saved to permanent memory are lost here. The copy comes before the start-up text
  // because Nl and the version lines read state.run.
  state.run = state.permanent;
  state.binary = false;
  state.dataType = 2;
  state.checksum = false;
  state.axisMask = 0x3F;
  state.diagnosticOutput = false;
  state.unlocked = false;
  state.biases.clear();
  state.peaksValid = false;

  double t = now_;
  EmitAt(t + 0.010, Nl() + "Force/Torque Sensor Controller" + Nl());
  std::string version = "Version " + options.firmware + Nl();
  if (state.run.matrix16) version += "Loaded: 16-bit calibration matrix" + Nl();
  EmitAt(t + 0.025, version);
  if (state.permanent.nvramCorrupt) {
    EmitAt(t + 0.035, "!! NVRAM corrupted !!" + Nl() + "Reinitialize memory (Y)? ");
    // The boot stops here without a prompt; ReinitializeMemory finishes it after the answer.
    mode_ = Mode::NvramWait;
    return;
  }
  FinishBoot(t + 0.045);
}

// Only the line feed setting survives. Frame 0 is defined and named again, but it does not get
// back the factory calibration the constructor gave it, and both memories receive the same blank
// state.
void ModelCore::ReinitializeMemory() {
  ControllerMemory blank;
  blank.lineFeeds = state.permanent.lineFeeds;
  for (ToolFrame& frame : blank.frames) frame.calInfo.fill(0xFF);
  ToolFrame& base = blank.frames[0];
  base.defined = true;
  base.name = "BASE";
  state.permanent = blank;
  state.run = blank;
  otherMemory_.clear();
  mode_ = Mode::Command;
  double due = Emit(Nl() + "Memory reinitialized" + Nl(), 0.010);
  FinishBoot(due + 0.010);
}

void ModelCore::FinishBoot(double at) {
  // The prompt and whatever the start-up buffer prints leave together, so a reader that has
  // just seen the prompt finds the start-up output already waiting.
  std::string startUp = RunStartUpMacro(at);
  EmitAt(at, ">" + startUp);
  nextFloodAt_ = at + kFloodPeriod;
  lastPeakAt_ = at;
}

// Runs the commands between semicolons and returns their echoes and replies as one text; the
// delays of the replies are not used. Empty pieces are skipped, so "AB;;CD" runs two commands.
std::string ModelCore::RunStartUpMacro(double at) {
  std::string out;
  std::string_view macro = state.run.zipMacros[0];
  while (!macro.empty()) {
    auto semicolon = macro.find(';');
    std::string_view command = Trim(macro.substr(0, semicolon));
    macro = semicolon == std::string_view::npos ? std::string_view() : macro.substr(semicolon + 1);
    if (command.empty()) continue;
    // The echo is formed before the command runs, so a change of line end or of binary mode shows
    // only from its reply on.
    out += std::string(command) + EchoedCr();
    out += ExecuteLine(command, true).text;
  }
  // FinishBoot sets the first report's time itself, so the mark must not remain for the next typed
  // command.
  floodStartPending_ = false;
  if (streamStartPending_) {
    streamStartPending_ = false;
    StartStream(at);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Readings and records

bool ModelCore::Wide() const {
  return state.run.matrix16 && options.FirmwareNumber() >= 6.0;
}

ToolFrame& ModelCore::ActiveFrame() {
  return state.run.frames[static_cast<std::size_t>(state.run.activeFrame)];
}

const ToolFrame& ModelCore::ActiveFrame() const {
  return state.run.frames[static_cast<std::size_t>(state.run.activeFrame)];
}

// Turns the load at `t` into counts before any bias: gauges times matrix, scaled, with noise
// added, then moved and turned into the tool frame. It changes no state, so NextFiringTick can ask
// about times still to come.
std::array<double, 6> ModelCore::UnbiasedCountsAt(double t) const {
  const FrameCalibration& cal = ActiveFrame().calibration;
  auto gauges = transducer_.Gauges(transducer_.LoadAt(load, t));
  double resolution = Wide() ? 16.0 : 1.0;
  // Times within one sampling period share a sample number: at 100 Hz, 1.234 s and 1.238 s both
  // give 123.
  auto sample =
      static_cast<std::uint64_t>(std::max(0.0, std::floor(t * state.run.sampleFrequency)));
  // Averaging weakens the noise by the square root of its count, so 16 samples leave a quarter of
  // it.
  double noise = options.noise / std::sqrt(std::max(1, state.run.averaging));
  std::array<double, 6> c{};
  for (int a = 0; a < 6; ++a) {
    // A single-precision matrix gives counts as it stands; an integer one is scaled.
    double scalar = cal.floatEncoding ? 1 : std::max(1, a < 3 ? cal.fscalar : cal.tscalar);
    double sum = 0;
    for (int g = 0; g < kGaugeChannels; ++g) {
      sum += (cal.floatEncoding ? cal.floatMatrix[a][g] : cal.matrix[a][g]) * gauges[g];
    }
    c[a] = resolution * sum / scalar;
    if (noise != 0.0) c[a] += noise * transducer_.Noise(sample, a);
  }
  // The tool frame: torques about the moved origin, then both vectors in the turned axes.
  const auto& tf = ActiveFrame().transform;
  // The offsets are stored in hundredths, so 250 means 2.5.
  std::array<double, 3> d{tf[0] / 100.0, tf[1] / 100.0, tf[2] / 100.0};
  std::array<double, 3> f{c[0], c[1], c[2]};
  // Subtracts the cross product d x f. With d = (0, 0, 2) and f = (10, 0, 0) the second torque
  // falls by 20. This precedes the turn because d is given in the unturned axes.
  std::array<double, 3> m{c[3] - (d[1] * f[2] - d[2] * f[1]), c[4] - (d[2] * f[0] - d[0] * f[2]),
                          c[5] - (d[0] * f[1] - d[1] * f[0])};
  if (tf[3] != 0 || tf[4] != 0 || tf[5] != 0) {
    // Angles are stored in tenths of a degree: 900 is a quarter turn.
    double rad = 3.14159265358979323846 / 1800.0;
    double cx = std::cos(tf[3] * rad), sx = std::sin(tf[3] * rad);
    double cy = std::cos(tf[4] * rad), sy = std::sin(tf[4] * rad);
    double cz = std::cos(tf[5] * rad), sz = std::sin(tf[5] * rad);
    // R = Rz * Ry * Rx; vectors go into the frame with the transpose.
    double r[3][3] = {{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                      {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                      {-sy, cy * sx, cy * cx}};
    auto turn = [&](const std::array<double, 3>& v) {
      std::array<double, 3> out{};
      // Taking r[row][i] reads down a column, which is the transpose. With 900 about z alone, (1,
      // 0, 0) becomes (0, -1, 0).
      for (int i = 0; i < 3; ++i) out[i] = r[0][i] * v[0] + r[1][i] * v[1] + r[2][i] * v[2];
      return out;
    };
    f = turn(f);
    m = turn(m);
  }
  return {f[0], f[1], f[2], m[0], m[1], m[2]};
}

Reading ModelCore::ReadingAt(double t) const {
  Reading reading;
  if (state.diagnosticOutput) {
    // Raw channels: the six gauges, a reference and the thermistor; a record shows the last
    // six of the channels the gauge count selects.
    auto gauges = transducer_.Gauges(transducer_.LoadAt(load, t));
    std::array<double, kGaugeChannels> channels{};
    for (int i = 0; i < 6; ++i) channels[i] = std::nearbyint(gauges[i]);
    channels[7] = Transducer::kThermistor;
    int count = std::clamp(state.run.gaugeCount, 6, kGaugeChannels);
    // A gauge count of 6 shows channels 0 to 5, and a count of 8 shows channels 2 to 7. This
    // branch returns before biases and monitor conditions are looked at.
    for (int i = 0; i < 6; ++i) reading.values[i] = channels[count - 6 + i];
    return reading;
  }
  auto c = UnbiasedCountsAt(t);
  if (!state.biases.empty()) {
    // Only the newest bias is subtracted; the older ones stay in the list.
    for (int a = 0; a < 6; ++a) c[a] -= state.biases.back()[a];
  }
  for (int a = 0; a < 6; ++a) reading.values[a] = std::nearbyint(c[a]);
  // The resultants come from unrounded counts: three forces of 0.4 each show as 0, yet their
  // resultant of 0.69 shows as 1.
  reading.values[6] = std::nearbyint(std::hypot(c[0], c[1], c[2]));
  reading.values[7] = std::nearbyint(std::hypot(c[3], c[4], c[5]));
  if (state.run.monitoring) {
    for (std::size_t i = 0; i < state.run.conditions.size(); ++i) {
      const MonitorCondition& cond = state.run.conditions[i];
      double v = reading.values[cond.axis];
      // Both comparisons are strict and use the rounded value, so a value equal to the limit does
      // not fire. The first condition that fires hides those after it.
      if (cond.above ? v > cond.limit : v < cond.limit) {
        reading.firingCondition = static_cast<int>(i);
        break;
      }
    }
  }
  return reading;
}

std::string ModelCore::FormatRecord(double t) {
  Reading reading = ReadingAt(t);
  bool wideFields = Wide() && state.dataType == 2;
  // The range is symmetric, so a two-byte field goes down to -32767 and not to -32768.
  std::int32_t limit = wideFields ? 8388607 : 32767;
  int status = reading.firingCondition >= 0 ? 2 : 0;
  std::array<std::int32_t, 8> v{};
  for (int i = 0; i < 8; ++i) {
    double x = reading.values[i];
    // The resultants are tested too although no record carries them: forces of 30000 and 30000
    // fit, but their resultant of 42426 sets this bit. Together with a firing condition the status
    // is 3.
    if (x > limit || x < -limit) status |= 1;  // a value did not fit its field
    v[i] = static_cast<std::int32_t>(std::clamp<double>(x, -limit, limit));
  }
  std::string out;
  if (state.binary) {
    out.push_back(static_cast<char>(status));
    auto put = [&](std::int32_t x, int bytes) {
      // The highest byte goes first, so -2 in two bytes is FF FE.
      for (int b = bytes - 1; b >= 0; --b) out.push_back(static_cast<char>((x >> (8 * b)) & 0xFF));
    };
    if (state.dataType == 2) {
      for (int i = 0; i < 6; ++i) {
        if ((state.axisMask >> i) & 1) put(v[i], wideFields ? 3 : 2);
      }
    } else {
      // The axis mask counts for data type 2 alone; the other types always carry six axes.
      for (int i = 0; i < 6; ++i) put(v[i], 2);
    }
    if (state.checksum) {
      unsigned sum = 0;
      for (char c : out) sum += static_cast<unsigned char>(c);
      ++checksummedRecords_;
      const auto& bad = options.badChecksums;
      // Spoils the checksum of the chosen records by one and leaves their data whole. Each record
      // formatted with a checksum advances the count, whether streamed or asked for singly.
      if (std::find(bad.begin(), bad.end(), checksummedRecords_) != bad.end()) ++sum;
      out.push_back(static_cast<char>(sum & 0xFF));
    }
    return out;
  }
  out = std::to_string(status);
  if (state.dataType == 0) {
    for (int i = 0; i < 6; ++i) out += "," + Hex(static_cast<std::uint16_t>(v[i]), 4);
  } else if (state.dataType == 1) {
    for (int i = 0; i < 6; ++i) out += "," + Padded(v[i], 6);
  } else {
    for (int i = 0; i < 6; ++i) {
      if ((state.axisMask >> i) & 1) out += "," + Padded(v[i], wideFields ? 8 : 6);
    }
  }
  return out;
}

std::string ModelCore::RecordForCommand(double t) {
  std::string record = FormatRecord(t);
  if (!state.binary) return Value(record);
  // A space keeps a last record byte of ACK or NAK from pairing with the carriage return.
  return std::string(1, wire::kAck) + record + " " + Nl() + std::string(1, wire::kAck) + Nl() + ">";
}

// Samples the span since the last update at the sampling rate, then takes `t` itself as well, so
// the newest reading is always included.
void ModelCore::UpdatePeaks(double t) {
  if (!state.run.collectPeaks) {
    // Keeping the time current while nothing is collected stops a later start from reaching back
    // over this span.
    lastPeakAt_ = t;
    return;
  }
  auto take = [&](double at) {
    Reading r = ReadingAt(at);
    for (int a = 0; a < 6; ++a) {
      auto x = static_cast<std::int32_t>(r.values[a]);
      if (!state.peaksValid) {
        state.peakMin[a] = state.peakMax[a] = x;
      } else {
        state.peakMin[a] = std::min(state.peakMin[a], x);
        state.peakMax[a] = std::max(state.peakMax[a], x);
      }
    }
    state.peaksValid = true;
  };
  double period = 1.0 / std::max(1, state.run.sampleFrequency);
  double span = t - lastPeakAt_;
  // Right after a restart lastPeakAt_ can lie ahead of `t`; the negative span then counts as no
  // samples.
  auto samples = static_cast<std::size_t>(std::max(0.0, std::floor(span / period)));
  double step = period;
  if (samples > kPeakSamples) {
    // A long span is sampled more coarsely instead of being cut short: 100 s at 1000 Hz would be
    // 100000 samples, so 20000 are taken 5 ms apart.
    step = span / kPeakSamples;
    samples = kPeakSamples;
  }
  for (std::size_t k = 1; k <= samples; ++k) take(lastPeakAt_ + static_cast<double>(k) * step);
  // Moves on by whole steps only, so the rest of a period carries over to the next update.
  lastPeakAt_ += static_cast<double>(samples) * step;
  take(t);
}

// ---------------------------------------------------------------------------------------------
// Reply layouts shared by every command

std::string ModelCore::Nl() const {
  return state.run.lineFeeds ? "\r\n" : "\r";
}

// A person at a terminal sees the typed line stay: the echoed CR gets its line feed. Not while
// records are binary, where the records after "QS" must start right after the acknowledgement.
std::string ModelCore::EchoedCr() const {
  return state.run.lineFeeds && !state.binary ? "\r\n" : "\r";
}

std::string ModelCore::Ok() const {
  return std::string(1, wire::kAck) + Nl() + ">";
}

std::string ModelCore::Value(std::string_view value) const {
  return std::string(1, wire::kAck) + std::string(value) + Nl() + std::string(1, wire::kAck) +
         Nl() + ">";
}

std::string ModelCore::Report(int errorCode, std::string_view text) const {
  if (state.binary) return "E" + Binary16(errorCode) + " " + std::string(text);
  std::string digits = std::to_string(errorCode);
  // Pads to three digits, so 7 becomes 007. The min keeps the unsigned subtraction from wrapping
  // round for a longer code.
  digits.insert(0, 3 - std::min<std::size_t>(3, digits.size()), '0');
  return "E" + digits + " " + std::string(text);
}

std::string ModelCore::MonitorReport(int condition, std::string_view text) const {
  return Refuse(code::kMonitorBase + condition, text).text;
}

// Only builds the text; a caller that must also leave a mode or drop a line does so itself.
Reply ModelCore::Refuse(int errorCode, std::string_view text) const {
  return {std::string(1, wire::kNak) + Report(errorCode, text) + Nl() + ">"};
}

// Values outside the 16-bit range are clamped rather than wrapped, and the high byte goes first:
// 258 gives the bytes 1 and 2.
std::string ModelCore::Binary16(std::int32_t value) const {
  auto v = static_cast<std::uint16_t>(std::clamp(value, -32768, 32767));
  return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

}  // namespace brellix::sim
