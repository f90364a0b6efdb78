#include "sim/SimBackend.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "brellix/Port.h"
#include "brellix/PortBackend.h"

namespace brellix::sim {

namespace {

// The two models below are shared by every thread of the process: controllers on different
// threads open their sim ports in parallel.
std::mutex& ModelsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<ControllerModel>& LastModel() {
  static std::shared_ptr<ControllerModel> model;
  return model;
}

std::shared_ptr<ControllerModel>& NextModel() {
  static std::shared_ptr<ControllerModel> model;
  return model;
}

// The connection to a model in this process. The model keeps its time with the port's clock:
// on a virtual clock a wait for the next record costs no real time, on the real clock it sleeps.
class SimConnection : public PortBackend {
 public:
  SimConnection(std::shared_ptr<ControllerModel> model, std::shared_ptr<Clock> clock)
      : model_(std::move(model)), clock_(std::move(clock)) {}

  // A device that has disappeared takes nothing and, once its last bytes are read, says that
  // nothing more can come.
  bool Write(std::string_view bytes) override {
    model_->Receive(bytes, clock_->Now());
    return !model_->Gone();
  }

  std::size_t ReadAvailable(std::string& into) override {
    std::string out = model_->TakeOutput(clock_->Now());
    into += out;
    return out.size();
  }

  bool WaitForInput(double seconds) override {
    double now = clock_->Now();
    if (model_->Gone()) return Gone();
    std::optional<double> next = model_->NextOutputTime();
    if (next && *next <= now) return true;
    double wait = next ? std::min(*next - now, seconds) : seconds;
    if (wait > 0) clock_->Pause(wait);
    return model_->Gone() ? Gone() : true;
  }

  void Discard() override { model_->TakeOutput(clock_->Now()); }

 private:
  // Nothing can arrive any more: the port reports the device gone.
  static bool Gone() {
    TellDeviceGone("the simulated device was pulled (fault gone)");
    return false;
  }

  std::shared_ptr<ControllerModel> model_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace

void RegisterSimBackend() {
  Port::RegisterBackend(
      "sim", [](const std::string& name, const std::string&, const std::shared_ptr<Clock>& clock) {
        BackendOpenResult result;
        std::unique_lock lock(ModelsMutex());
        if (auto again = std::exchange(NextModel(), nullptr)) {
          LastModel() = again;
          result.backend = std::make_unique<SimConnection>(again, clock);
          result.result = 1;
          return result;
        }
        std::string_view text = name;
        if (text.starts_with("sim:")) text.remove_prefix(4);
        lock.unlock();
        SimOptions options;
        try {
          options = ParseSimOptions(text);
        } catch (const std::invalid_argument& e) {
          // An option the simulator does not know: the port does not open, and says which.
          result.reason = std::string("The simulator options are wrong: ") + e.what() + ".";
          return result;
        }
        auto model = std::make_shared<ControllerModel>(std::move(options));
        lock.lock();
        LastModel() = model;
        result.backend = std::make_unique<SimConnection>(model, clock);
        result.result = 1;
        return result;
      });
}

void ServeOnNextOpen(std::shared_ptr<ControllerModel> model) {
  std::lock_guard lock(ModelsMutex());
  NextModel() = std::move(model);
}

std::shared_ptr<ControllerModel> LastSimModel() {
  std::lock_guard lock(ModelsMutex());
  return LastModel();
}

}  // namespace brellix::sim
