// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// dashboard: a web page, served by this command, that plots the six axes of one or more
// controllers as they stream and lets one tab bias, pause and restart them, and download a
// calibration, verify it or update the microcode with a file it sends.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "Commands.h"
#include "Interrupt.h"
#include "Output.h"
#include "brellix/TerminalUserInterface.h"
#include "brellix/UploadLogFolder.h"
#include "dashboard/DashboardServer.h"
#include "dashboard/Listen.h"

namespace brellix::cli {
namespace {

using namespace dashboard;

struct DashboardArgs {
  std::string listen = "127.0.0.1:8765";
  std::vector<std::string> ports;
  long history = 120000;
  std::string logDir;
  std::string recordDir = ".";
};

// The URL of the page, one for each address it is reached at, each with the same link; the
// link opens the page once, in whichever of them it is used. Whoever has this line may drive
// the controllers, so it goes to standard output and nowhere else.
void PrintLinks(const std::vector<std::string>& hosts, int port, const std::string& link) {
  for (const std::string& host : hosts) {
    PrintLine("http://" + host + ":" + std::to_string(port) + "/?token=" + link);
  }
  std::fflush(stdout);
}

// Each line that comes on standard input asks for another link; false once the input has
// ended (a closed or empty one: nothing more is read then). Waits at most `milliseconds`. A
// dashboard run in the background of its terminal leaves the terminal's input to the
// foreground: reading it would stop the process.
bool ReadLinkRequests(int milliseconds, int& requests) {
  if (::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return true;
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, milliseconds) <= 0) return true;
  char buffer[256];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  for (ssize_t i = 0; i < n; ++i) requests += buffer[i] == '\n' ? 1 : 0;
  return true;
}

int RunDashboard(const GlobalOptions& options, const DashboardArgs& args) {
  // On a clock that moves only when the protocol waits, a stream has nothing to wait for and
  // would take a core to read records as fast as they can be made.
  if (options.virtualClock) {
    throw UsageError(
        "--virtual-clock makes the simulator's stream run as fast as the processor can read it; "
        "the dashboard streams on the real clock: give sim: without it");
  }
  const std::vector<std::string> ports = SeveralPorts(options, args.ports);
  const ListenAddress address = ParseListen(args.listen);
  if (!args.logDir.empty()) SetUploadLogFolder(args.logDir);

  HostClock clock;
  Changes changes;
  PageBoard board([&changes] { changes.Note(); });
  WriterClaim claim([&changes] { changes.Note(); });
  Uploads uploads;
  AccessKeys access;
  std::vector<std::unique_ptr<Station>> stations;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    stations.push_back(
        std::make_unique<Station>(static_cast<int>(i), ForOnePort(options, ports[i]), clock, board,
                                  changes, static_cast<std::size_t>(args.history),
                                  TerminalUserInterface::kAnswerTimeoutSeconds, args.recordDir));
  }

  ServerParts parts;
  for (auto& station : stations) parts.stations.push_back(station.get());
  parts.board = &board;
  parts.claim = &claim;
  parts.changes = &changes;
  parts.clock = &clock;
  parts.uploads = &uploads;
  parts.access = &access;
  DashboardServer server(parts);
  const int port = server.Bind(address);

  InterruptScope interrupts;
  // Ctrl-C goes to this thread alone: the others' waits on the line and the network are not
  // cut short by it, and each stops in its own time when asked.
  sigset_t interruptSignals, before;
  sigemptyset(&interruptSignals);
  sigaddset(&interruptSignals, SIGINT);
  sigaddset(&interruptSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &interruptSignals, &before);
  std::atomic<bool> serverEnded{false};
  std::thread serving([&] {
    server.Run();
    serverEnded = true;
  });
  const std::vector<std::string> hosts = UrlHosts(address.host);
  PrintLinks(hosts, port, access.NewLink());
  if (!IsLoopback(address.host)) {
    Note("dashboard: listening on " + UrlHost(address.host) +
         ", not only on this machine: anyone who can reach it and has the URL can drive the "
         "controllers");
  }
  Note("dashboard: listening on " + UrlHost(address.host) + ":" + std::to_string(port) + "; " +
       std::to_string(ports.size()) + " controller" + (ports.size() == 1 ? "" : "s") +
       "; open the URL" + (hosts.size() == 1 ? "" : "s") +
       " above in a browser (the link opens the page once: Enter here prints another), Ctrl-C "
       "to stop");
  for (auto& station : stations) station->Start();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);

  // Standard input is read only once every controller has opened: until then a restart may
  // ask its questions at the terminal.
  bool readInput = true;
  while (!InterruptScope::Requested() && !serverEnded) {
    const bool opened =
        std::all_of(stations.begin(), stations.end(), [](const auto& s) { return s->Opened(); });
    if (!readInput || !opened) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    int requests = 0;
    readInput = ReadLinkRequests(100, requests);
    for (int i = 0; i < requests; ++i) PrintLinks(hosts, port, access.NewLink());
  }
  Note("dashboard: stopping");
  for (auto& station : stations) {
    // A transfer has no way to be cut short: it ends in its own time, and the controller with it.
    if (std::optional<TransferKind> transfer = station->Transfer()) {
      Note("dashboard: " + std::string(TransferWords(*transfer)) + " runs on " + station->Port() +
           ": waiting for it to end");
    }
  }
  changes.Stop();
  board.Shutdown();
  for (auto& station : stations) station->Stop();
  server.Stop();
  serving.join();
  for (auto& station : stations) station->Join();
  return 0;
}

}  // namespace

void AddDashboardCommand(CLI::App& app, Cli& cli) {
  auto args = std::make_shared<DashboardArgs>();
  CLI::App* dashboard = app.add_subcommand(
      "dashboard",
      "Serve a web page that plots FX..TZ of each controller live in calibrated units or counts, "
      "with its record rate, status code, firmware and calibration, the load against the rated "
      "load, pause, bias and restart buttons, its settings (sample frequency, averaging, filter, "
      "tool frame, peaks), a recording of the whole run to a file in --record-dir, a CSV "
      "download of the last seconds, and a calibration download, verification and microcode "
      "update with a file sent from the page (their progress, questions and outcome in the "
      "page), until Ctrl-C. A controller whose device goes away is shown disconnected and "
      "streams again by itself when it is back. It prints the page's URL with a random link "
      "that opens the page once (Enter prints another): requests without its session are "
      "refused, and of the tabs that have one the first controls the controllers while the "
      "others only view");
  dashboard->add_option("-p,--port", args->ports,
                        "A controller's port; give it once for each controller to show "
                        "(without it, the global --port or BRELLIX_PORT)");
  dashboard->add_option("--listen", args->listen,
                        "Address and port to serve on (default 127.0.0.1:8765, this machine "
                        "only; port 0 picks a free one)");
  dashboard
      ->add_option("--history", args->history,
                   "Records kept for each controller, for new tabs and the CSV download "
                   "(default 120000)")
      ->check(CLI::Range(1000L, 10000000L));
  dashboard
      ->add_option("--log-dir", args->logDir,
                   "The folder of the upload log uploadLog.txt that a microcode update started "
                   "from the page writes (default: $XDG_STATE_HOME/brellix, or "
                   "~/.local/state/brellix)")
      ->check(CLI::ExistingDirectory);
  dashboard
      ->add_option("--record-dir", args->recordDir,
                   "The folder the recordings started from the page are written to (default: "
                   "the current folder)")
      ->check(CLI::ExistingDirectory);
  dashboard->callback([&cli, args] {
    cli.action = [args](Session& session) { return RunDashboard(session.Options(), *args); };
  });
}

}  // namespace brellix::cli
