// A whole DownloadMatrix (the transfer, the calibration information, the restart and the
// verification) against brellix-sim on a pseudo-terminal, on the real clock. It prints the wall
// time beside the sum of the pauses the protocol asked for, the time left for the line, and the
// CPU time of this process and of the simulator. A transfer that waits by blocking costs a small
// fraction of its wall time in CPU.
//
//   calibration_download_bench [SIM-OPTIONS [FILE]]   (defaults: firmware=6.01, FT12345.dat)
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "SimOnPty.h"
#include "automation/Error.h"
#include "brellix/Controller.h"
#include "brellix/Port.h"
#include "brellix/UserInterface.h"

namespace {

// The real clock, adding up every pause asked of it.
class PauseCountingClock : public brellix::Clock {
 public:
  double Now() override { return real_->Now(); }
  void Pause(double seconds) override {
    if (seconds > 0) paused += seconds;
    real_->Pause(seconds);
  }
  double paused = 0;

 private:
  std::shared_ptr<brellix::Clock> real_ = brellix::RealClock();
};

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string options = argc > 1 ? argv[1] : "firmware=6.01";
  const std::string file = argc > 2 ? argv[2] : BRELLIX_TEST_DATA "/FT12345.dat";
  auto clock = std::make_shared<PauseCountingClock>();
  double wall = 0, cpu = 0, paused = 0;
  bool verified = false, failed = false;
  {
    brellix::bench::SimOnPty sim(options);
    if (sim.Device().empty()) {
      std::fprintf(stderr, "brellix-sim did not start\n");
      return 1;
    }
    brellix::Controller controller(std::make_unique<brellix::Port>(clock), clock,
                                   brellix::HeadlessUserInterface());
    try {
      controller.OpenPort(sim.Device(), "115200,n,8,1");
      const double pausedBefore = clock->paused;
      const auto start = std::chrono::steady_clock::now();
      const double cpuBefore = ProcessCpuSeconds();
      controller.DownloadMatrix(file);
      cpu = ProcessCpuSeconds() - cpuBefore;
      wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      paused = clock->paused - pausedBefore;
      verified = controller.LastCalibrationResult().verified;
      failed = controller.LastCalibrationResult().transferFailed;
      controller.ClosePort();
    } catch (const automation::Error& e) {
      std::fprintf(stderr, "download failed: %s\n", e.what());
      return 1;
    }
  }
  const double simCpu = ChildrenCpuSeconds();  // the simulator has ended by now
  std::printf("DownloadMatrix of %s against brellix-sim (%s) on a pseudo-terminal\n", file.c_str(),
              options.c_str());
  std::printf("  transfer %s, verification %s\n", failed ? "failed" : "passed",
              verified ? "passed" : "failed");
  std::printf("  wall time            %8.3f s\n", wall);
  std::printf("  pauses asked for     %8.3f s\n", paused);
  std::printf("  the rest (the line)  %8.3f s\n", wall - paused);
  std::printf("  CPU, this process    %8.3f s  (%.2f%% of the wall time)\n", cpu,
              100.0 * cpu / wall);
  std::printf("  CPU, brellix-sim     %8.3f s  (its whole run)\n", simCpu);
  return failed || !verified ? 1 : 0;
}
