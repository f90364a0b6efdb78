// dashboard: a web page, served by this command, that plots the six axes of one or more
// controllers as they stream and lets one tab bias, pause and restart them, and download a
// calibration, verify it or update the microcode with a file it sends.
#include <pthread.h>
#include <signal.h>

#include <atomic>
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
#include "dashboard/Token.h"

namespace brellix::cli {
namespace {

using namespace dashboard;

struct DashboardArgs {
  std::string listen = "127.0.0.1:8765";
  std::vector<std::string> ports;
  long history = 120000;
  std::string logDir;
};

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
  std::vector<std::unique_ptr<Station>> stations;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    stations.push_back(std::make_unique<Station>(
        static_cast<int>(i), ForOnePort(options, ports[i]), clock, board, changes,
        static_cast<std::size_t>(args.history), TerminalUserInterface::kAnswerTimeoutSeconds));
  }

  ServerParts parts;
  for (auto& station : stations) parts.stations.push_back(station.get());
  parts.board = &board;
  parts.claim = &claim;
  parts.changes = &changes;
  parts.clock = &clock;
  parts.uploads = &uploads;
  parts.token = RandomToken();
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
  // The token is printed here and nowhere else: whoever has this line may drive the controllers.
  PrintLine("http://" + UrlHost(address.host) + ":" + std::to_string(port) +
            "/?token=" + parts.token);
  std::fflush(stdout);
  if (!IsLoopback(address.host)) {
    Note("dashboard: listening on " + UrlHost(address.host) +
         ", not only on this machine: anyone who can reach it and has the URL can drive the "
         "controllers");
  }
  Note("dashboard: " + std::to_string(ports.size()) + " controller" +
       (ports.size() == 1 ? "" : "s") + "; open the URL above in a browser, Ctrl-C to stop");
  for (auto& station : stations) station->Start();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);

  while (!InterruptScope::Requested() && !serverEnded) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
      "Serve a web page that plots FX..TZ of each controller live in calibrated units, with its "
      "record rate, status code, firmware and calibration, a pause, a bias and a restart button, "
      "a CSV download of the last seconds, and a calibration download, verification and "
      "microcode update with a file sent from the page (their progress, questions and outcome "
      "in the page), until Ctrl-C. It prints the page's URL with a random token: requests "
      "without it are refused, and of the tabs opened with it the first one controls the "
      "controllers while the others only view");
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
  dashboard->callback([&cli, args] {
    cli.action = [args](Session& session) { return RunDashboard(session.Options(), *args); };
  });
}

}  // namespace brellix::cli
