// Replacing the controller's microcode from an S-record file.
#include "brellix/Controller.h"
#include "microcode/MicrocodeTransfer.h"

namespace brellix {

bool Controller::FlashMicrocode(const std::string& fileName) {
  // Nothing of an update can work without the port; say so before the user is asked.
  EnsurePortOpen();
  flashResult = FlashResult{};
  microcode::MicrocodeTransfer context(*port, *ui, *clock, microcodeCorrupt, flashResult);

  // The progress of the update, shown until it ends whatever its outcome.
  std::unique_ptr<ProgressView> view = ui->CreateProgressView();
  struct CloseView {
    ProgressView& view;
    ~CloseView() {
      try {
        view.Close();
      } catch (...) {
        // A view that fails to close must not hide how the update ended.
      }
    }
  } closeView{*view};
  view->SetCaption("Uploading Microcode");
  context.microcodeBar = view.get();
  context.microcodeLabel = view.get();
  microcode::UpdateMicrocode(context, fileName);
  return true;
}

}  // namespace brellix
