// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Downloading a calibration file into the controller.
#include "automation/Error.h"
#include "brellix/ErrorNumbers.h"
#include "brellix/WireBytes.h"
#include "calibration/CalInfoFromFile.h"
#include "calibration/TransferProcedures.h"
#include "link/CalvexFactory.h"
#include "link/ControllerImpl.h"
#include "link/Errors.h"
#include "link/ReplyText.h"
#include "ui/FormProgress.h"

namespace brellix {

std::unique_ptr<calibration::CalTransfer> ControllerImpl::StartTransfer(const std::string& title) {
  auto transfer =
      std::make_unique<calibration::CalTransfer>(*clock, *ui, generation, &interruption);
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

automation::Error ControllerImpl::StoppedTransfer(const automation::Error& interrupted,
                                                  const calibration::CalTransfer& transfer) {
  std::string state = "the calibration download stopped " + interrupted.Detail();
  if (!transfer.matrixBegun) {
    return errors::Interrupted(state + ": the controller holds the calibration it held");
  }
  if (transfer.inDownloadMode) {
    EndStoppedDownload();
    return errors::Interrupted(state +
                               " and left the controller's download mode: its calibration is "
                               "incomplete until a download runs to its end");
  }
  return errors::Interrupted(state +
                             ": the controller holds part of the new calibration, which "
                             "is incomplete until a download runs to its end");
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
  if (encoding == MatrixEncoding::Floating && !generation.Newer()) {
    throw errors::No16BitDownloads();
  }
  calibrationResult = CalibrationResult{};

  // Everything the download needs of the file is read and checked before anything is sent: a
  // file the controller cannot take is refused here, not halfway through the transfer.
  // The file is read here, once: what is checked is what the transfer sends, what is stored and
  // what the verification compares.
  std::shared_ptr<calvex::CalvexWriterInterface> file = calFileReader(fileName);
  bool sixteenBit = encoding == MatrixEncoding::Floating;
  if (encoding == MatrixEncoding::ByFile) {
    sixteenBit = generation.Newer() && file->DefaultResolution() != 12;
  }
  calibration::CalFileSnapshot snapshot = calibration::SnapshotOf(*file);
  calibration::ComputeIntegerMatrix(snapshot);
  calibration::CheckControllerCanTake(snapshot, generation.Newer());
  calibration::DownloadFrame(toolFrame, snapshot);
  CalInfoRecord record;
  FillCalInfoRecord(*file, record);
  if (generation.Newer()) CalInfoLine(record);
  generation.sixteenBitMatrix = sixteenBit;

  if (interruption.Take()) {
    throw errors::Interrupted(
        "the calibration download stopped before it sent anything: the controller holds the "
        "calibration it held");
  }
  SensorMonitoring(false);
  DataMode(0);
  bool stoppedTakingBytes = false;
  {
    ui::FormProgress form(*ui);
    form.Caption("Calibration Download Progress");
    std::unique_ptr<calibration::CalTransfer> transfer = StartTransfer("Calibration Download");
    // The transfer sends the snapshot checked above: the file is not read again.
    transfer->calFile = snapshot;
    try {
      form.Show("Download Progress", [&](ProgressView& progress) {
        calibration::DownloadCalibration(*transfer, progress, toolFrame);
      });
    } catch (const automation::Error& e) {
      calibrationResult.transferFailed = true;
      calibrationResult.transferLog = transfer->transferLog;
      if (e.Number() != errc::kInterrupted) throw;
      throw StoppedTransfer(e, *transfer);
    } catch (...) {
      calibrationResult.transferFailed = true;
      calibrationResult.transferLog = transfer->transferLog;
      throw;
    }
    calibrationResult.transferFailed = transfer->transferError;
    calibrationResult.transferLog = transfer->transferLog;
    stoppedTakingBytes = transfer->inDownloadMode;
  }
  activeFrame.Forget();
  if (calibrationResult.transferFailed) {
    if (stoppedTakingBytes) EndStoppedDownload();
    // Nothing is stored of a transfer that failed: the run-time memory holds part of the new
    // calibration, and a save would make it permanent beside the rest of the old. The restart
    // brings back the permanent memory, the calibration the controller had; there is nothing
    // new to verify, and the result says why the transfer failed. A report the controller sent
    // meanwhile is its to tell first.
    std::string after = "the controller's report";
    try {
      HandlePendingInput();
      after = "restarting the controller then failed";
      Reset();
    } catch (const automation::Error& e) {
      const std::string context =
          "the calibration download had sent what it could of the matrix and stored nothing; " +
          after;
      throw e.WithDetail(e.Detail().empty() ? context : context + ": " + e.Detail(), true);
    }
    return;
  }

  const CalibrationResult download = calibrationResult;
  const std::string sent = "the matrix and its settings";
  bool verified = false;
  std::string step = "reading the active tool frame (TF)";
  try {
    clock->Pause(0.35);
    const std::int16_t frame = ActiveFrame();
    if (encoding == MatrixEncoding::Floating) {
      step = "setting the part type (DU)";
      SendCommand("DU" + snapshot.partType);
    }
    step = "storing the calibration information of tool frame " + link::Decimal(frame);
    StoreCalInfoRecord(frame, record);
    step = "restarting the controller";
    Reset();
    if (encoding != MatrixEncoding::Floating) {
      const std::int16_t chosen = toolFrame == -1 ? snapshot.toolFrame : toolFrame;
      step = "selecting tool frame " + link::Decimal(chosen);
      ActiveFrame(chosen);
    }
    step = "verifying the calibration";
    BeginVerification();
    verified = VerifyAgainst(snapshot);
  } catch (const automation::Error& e) {
    // What the transfer came to stays readable when a step after it fails, and the error says
    // which step that was.
    calibrationResult.transferFailed = download.transferFailed;
    calibrationResult.transferLog = download.transferLog;
    if (e.Number() == errc::kInterrupted) {
      throw errors::Interrupted("the calibration download had sent " + sent + ", then " +
                                e.Detail());
    }
    const std::string context =
        "the calibration download had sent " + sent + "; " + step + " then failed";
    throw e.WithDetail(e.Detail().empty() ? context : context + ": " + e.Detail(), true);
  }
  calibrationResult.transferFailed = download.transferFailed;
  calibrationResult.transferLog = download.transferLog;
  if (!verified) {
    ui->MessageBox(
        "Calibration verification failed.  You should attempt to download the matrix again.",
        "Verification Failed", MessageButtons::Ok, MessageIcon::Exclamation);
  }
}

}  // namespace brellix
