#include "brellix/TerminalUserInterface.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "ui/SilentProgressView.h"

namespace brellix {

struct TerminalLine {
  bool barDrawn = false;
  std::string last;  // the text of the bar last drawn
};

namespace {

constexpr int kMaxTries = 3;

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that went away takes nothing more
    done += static_cast<std::size_t>(n);
  }
}

std::string Heading(const std::string& title) {
  return title.empty() ? "Brellix" : title;
}

std::string Trim(const std::string& text) {
  auto first =
      std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
  auto last = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) {
                return std::isspace(c);
              }).base();
  return first < last ? std::string(first, last) : std::string();
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The columns of the terminal on standard error; 0 when it does not say.
int TerminalColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

// The bar of a long transfer, redrawn in place on standard error.
class TerminalProgressView : public ProgressView {
 public:
  explicit TerminalProgressView(std::shared_ptr<TerminalLine> line) : line_(std::move(line)) {}
  void SetCaption(const std::string& caption) override {
    caption_ = caption;
    Draw();
  }
  void SetLabel(const std::string& text) override {
    label_ = text;
    Draw();
  }
  void SetMinimum(float value) override { minimum_ = value; }
  void SetMaximum(float value) override { maximum_ = value; }
  void SetValue(float value) override {
    value_ = value;
    Draw();
  }
  float Value() const override { return value_; }
  void Close() override {
    if (line_->barDrawn) WriteAll(STDERR_FILENO, "\n");
    line_->barDrawn = false;
    line_->last.clear();
    closed_ = true;
  }
  ~TerminalProgressView() override { Close(); }

 private:
  void Draw() {
    if (closed_) return;
    constexpr int kWidth = 30;
    double span = maximum_ - minimum_;
    double part = span > 0 ? std::clamp((value_ - minimum_) / span, 0.0, 1.0) : 0.0;
    int filled = static_cast<int>(std::floor(part * kWidth));
    int percent = static_cast<int>(std::floor(part * 100));
    std::string line;
    if (!caption_.empty()) line += caption_ + ": ";
    line += "[" + std::string(static_cast<std::size_t>(filled), '#') +
            std::string(static_cast<std::size_t>(kWidth - filled), '-') + "] " +
            std::to_string(percent) + "%";
    if (!label_.empty()) line += "  " + label_;
    // A line longer than the terminal would wrap, and the next redraw would start on the
    // wrong line.
    const int columns = TerminalColumns();
    if (columns > 1 && line.size() >= static_cast<std::size_t>(columns)) {
      line.resize(static_cast<std::size_t>(columns - 1));
    }
    if (line == line_->last) return;  // nothing new to show: spare the terminal
    line_->last = line;
    WriteAll(STDERR_FILENO, "\r\033[K" + line);
    line_->barDrawn = true;
  }

  std::shared_ptr<TerminalLine> line_;
  std::string caption_, label_;
  double minimum_ = 0, maximum_ = 100, value_ = 0;
  bool closed_ = false;
};

// Progress for a log: each new step label on a line of its own.
class StepLinesView : public SilentProgressView {
 public:
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  void SetLabel(const std::string& text) override {
    if (text.empty() || text == label_) return;
    label_ = text;
    WriteAll(STDERR_FILENO, (caption_.empty() ? "" : caption_ + ": ") + text + "\n");
  }

 private:
  std::string caption_, label_;
};

}  // namespace

TerminalUserInterface::TerminalUserInterface(HeadlessPolicy policy, bool askTerminal)
    : policy_(std::move(policy)),
      askTerminal_(askTerminal),
      line_(std::make_shared<TerminalLine>()) {}

void TerminalUserInterface::Say(const std::string& text) {
  // A box shown while a bar is drawn takes the bar's line; the bar comes back below it.
  if (line_->barDrawn) {
    WriteAll(STDERR_FILENO, "\r\033[K");
    line_->barDrawn = false;
    line_->last.clear();
  }
  WriteAll(STDERR_FILENO, text);
}

TerminalUserInterface::~TerminalUserInterface() = default;

std::optional<std::string> TerminalUserInterface::AskTerminal(const std::string& prompt) {
  if (!askTerminal_) return std::nullopt;
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;  // no controlling terminal: nobody to ask
  WriteAll(fd, prompt);
  std::string line;
  bool answered = false;
  using Steady = std::chrono::steady_clock;
  const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                            std::chrono::duration<double>(kAnswerTimeoutSeconds));
  while (!answered) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char c = 0;
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of input at the terminal
    if (c == '\n') {
      answered = true;
    } else {
      line += c;
    }
  }
  if (!answered) WriteAll(fd, "\n");
  ::close(fd);
  if (!answered) return std::nullopt;
  return line;
}

MessageAnswer TerminalUserInterface::MessageBox(const std::string& text, const std::string& title,
                                                MessageButtons buttons, MessageIcon) {
  if (buttons != MessageButtons::YesNo) {
    Say(Heading(title) + ": " + text + "\n");
    return MessageAnswer::Ok;
  }
  const MessageAnswer fallback = policy_.answerYes ? MessageAnswer::Yes : MessageAnswer::No;
  std::string prompt = Heading(title) + ": " + text + (policy_.answerYes ? " [Y/n] " : " [y/N] ");
  for (int attempt = 0; attempt < kMaxTries; ++attempt) {
    std::optional<std::string> typed = AskTerminal(prompt);
    if (!typed) break;
    std::string answer = Lower(Trim(*typed));
    if (answer.empty()) return fallback;
    if (answer == "y" || answer == "yes") return MessageAnswer::Yes;
    if (answer == "n" || answer == "no") return MessageAnswer::No;
    prompt = "Please answer yes or no" + std::string(policy_.answerYes ? " [Y/n] " : " [y/N] ");
    if (attempt + 1 == kMaxTries) return fallback;
  }
  Say(Heading(title) + ": " + text + (fallback == MessageAnswer::Yes ? " -> Yes\n" : " -> No\n"));
  return fallback;
}

std::optional<std::string> TerminalUserInterface::OpenFile(const std::string& filter,
                                                           const std::string& title, int flags) {
  const bool mustExist = (flags & kFileMustExist) != 0;
  if (policy_.openFile) {
    Say(Heading(title) + ": " + *policy_.openFile + "\n");
    return policy_.openFile;
  }
  std::string prompt = Heading(title) + " (" + Trim(filter) + "), file name or empty for none: ";
  for (int attempt = 0; attempt < kMaxTries; ++attempt) {
    std::optional<std::string> typed = AskTerminal(prompt);
    if (!typed) break;
    std::string path = Trim(*typed);
    if (path.empty()) return std::nullopt;
    if (!mustExist || IsFile(path)) return path;
    prompt = "No file " + path + "; file name or empty for none: ";
  }
  Say(Heading(title) + ": no file given\n");
  return std::nullopt;
}

std::unique_ptr<ProgressView> TerminalUserInterface::CreateProgressView() {
  if (::isatty(STDERR_FILENO)) return std::make_unique<TerminalProgressView>(line_);
  return std::make_unique<StepLinesView>();
}

}  // namespace brellix
