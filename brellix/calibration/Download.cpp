// Downloading a calibration file into the controller.
#include "automation/Error.h"
#include "brellix/WireBytes.h"
#include "calibration/CalvexFactory.h"
#include "calibration/FormProgress.h"
#include "config/CalInfoFromFile.h"
#include "link/ControllerImpl.h"
#include "link/Errors.h"

namespace brellix {

std::unique_ptr<calibration::CalTransfer> ControllerImpl::StartTransfer(const std::string& title) {
  auto transfer = std::make_unique<calibration::CalTransfer>(
      *clock, *ui,
      calibration::Generation{controllerVersionFlag, supports16BitFlag, calInfoBaseAddress});
  transfer->messageTitle = title;
  transfer->BindCalPort(*port);
  return transfer;
}

void ControllerImpl::EndStoppedDownload() {
  // A download that stopped halfway leaves the controller taking bytes, not lines, until a byte
  // that is not the acknowledgement it waits for ends the download with a report. Two carriage
  // returns end it whether it waits for a byte or for its acknowledgement, and are empty
  // command lines where it had ended already; what it says to them is dropped, so that the
  // steps after the transfer find it at its prompt.
  for (int i = 0; i < 2; ++i) {
    port->WriteString(std::string(1, wire::kCr));
    clock->Pause(0.3);
  }
  Purge();
}

void ControllerImpl::DownloadMatrix(const std::string& fileName, std::int16_t toolFrame) {
  Download(fileName, toolFrame, MatrixEncoding::ByFile);
}

void ControllerImpl::Download12BitMatrix(const std::string& fileName, std::int16_t toolFrame) {
  Download(fileName, toolFrame, MatrixEncoding::Integer);
}

void ControllerImpl::Download16BitMatrix(const std::string& fileName, std::int16_t toolFrame) {
  Download(fileName, toolFrame, MatrixEncoding::Floating);
}

void ControllerImpl::Download(const std::string& fileName, std::int16_t toolFrame,
                              MatrixEncoding encoding) {
  EnsurePortOpen();
  // The download ends with a store of the file's calibration information.
  RequireGenerationToStore();
  if (encoding == MatrixEncoding::Floating && supports16BitFlag == 0) {
    throw errors::No16BitDownloads();
  }
  calibrationResult = CalibrationResult{};

  // Everything the download needs of the file is read and checked before anything is sent: a
  // file the controller cannot take is refused here, not halfway through the transfer.
  std::shared_ptr<calvex::CalvexWriterInterface> file = LoadCalFileForTransfer(fileName);
  std::int32_t flag = encoding == MatrixEncoding::Floating ? 1 : 0;
  if (encoding == MatrixEncoding::ByFile) {
    flag = supports16BitFlag == 0 || file->DefaultResolution() == 12 ? 0 : 1;
  }
  calibration::CalFileSnapshot snapshot = calibration::SnapshotOf(*file);
  calibration::ComputeIntegerMatrix(snapshot);
  calibration::CheckControllerCanTake(snapshot, supports16BitFlag == 1);
  calibration::DownloadFrame(toolFrame, snapshot);
  CalInfoRecord record;
  FillCalInfoRecord(*file, record);
  if (supports16BitFlag != 0) CalInfoLine(record);
  controllerVersionFlag = flag;

  SensorMonitoring(false);
  DataMode(0);
  bool stoppedTakingBytes = false;
  {
    calibration::FormProgress form(*ui);
    form.Caption("Calibration Download Progress");
    form.fileName = fileName;
    form.toolFrame = toolFrame;
    form.operation = calibration::OperationDownload;
    std::unique_ptr<calibration::CalTransfer> transfer = StartTransfer("Calibration Download");
    form.calTransfer = transfer.get();
    try {
      form.Show();
    } catch (...) {
      calibrationResult.transferFailed = true;
      calibrationResult.transferLog = transfer->transferLog;
      throw;
    }
    calibrationResult.transferFailed = transfer->transferError;
    calibrationResult.transferLog = transfer->transferLog;
    stoppedTakingBytes = transfer->takingBytes;
  }
  activeFrame.Forget();
  if (calibrationResult.transferFailed) {
    if (stoppedTakingBytes) EndStoppedDownload();
    // Nothing is stored of a transfer that failed: the run-time memory holds part of the new
    // calibration, and a save would make it permanent beside the rest of the old. The restart
    // brings back the permanent memory, the calibration the controller had; there is nothing
    // new to verify, and the result says why the transfer failed. A report the controller sent
    // meanwhile is its to tell first.
    HandlePendingInput();
    Reset();
    return;
  }

  clock->Pause(0.35);
  const std::int16_t frame = ActiveFrame();
  if (encoding == MatrixEncoding::Floating) SendCommand("DU" + file->PartType());
  StoreCalInfoRecord(frame, record);
  Reset();
  if (encoding != MatrixEncoding::Floating) {
    ActiveFrame(toolFrame == -1 ? file->ToolFrame() : toolFrame);
  }

  const CalibrationResult download = calibrationResult;
  const bool verified = VerifyCalibration(fileName);
  calibrationResult.transferFailed = download.transferFailed;
  calibrationResult.transferLog = download.transferLog;
  if (!verified) {
    ui->MessageBox(
        "Calibration verification failed.  You should attempt to download the matrix again.",
        "Verification Failed", MessageButtons::Ok, MessageIcon::Exclamation);
  }
}

}  // namespace brellix
