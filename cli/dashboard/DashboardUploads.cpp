// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The requests of the page that send a file: a calibration download, a verification, a
// microcode update, a file for a question. Everything that would refuse one is checked from
// the header, before the file is read; the file then goes straight to disk within its limit.
#include <functional>

#include "dashboard/DashboardRoutes.h"

namespace brellix::cli::dashboard {

namespace {

// The body of an upload, into its file as it comes; `done` answers once it is whole.
class UploadSink : public HttpBodySink {
 public:
  using Done = std::function<HttpResponse(std::shared_ptr<const UploadedFile>)>;
  // The sink owns the writer alone until Finish hands the whole file to done, whose response
  // becomes the answer to the upload.
  UploadSink(std::unique_ptr<UploadWriter> writer, Done done)
      : writer_(std::move(writer)), done_(std::move(done)) {}

  void Write(const char* data, std::size_t size) override { writer_->Write(data, size); }
  HttpResponse Finish() override {
    // Asked once the body is in, since HasBody in StartTransfer judges by the header alone, and
    // ReceiveFile does not ask beforehand at all.
    if (writer_->Size() == 0) {
      return HttpResponse::Refusal(400, "no file was sent: the request's body is the file");
    }
    return done_(writer_->Finish());
  }

 private:
  std::unique_ptr<UploadWriter> writer_;
  Done done_;
};

}  // namespace

// Begin lets only "stations" and "questions" through to here, so whatever is not a question is a
// station. The writer's key is checked first, before any id is looked up.
HttpAnswer DashboardServer::Impl::Upload(const HttpRequest& req,
                                         const std::vector<std::string>& path) {
  if (!IsWriter(req))
    return Refuse(403, "this tab only views: another tab controls the dashboard", true);
  if (path[1] == "questions") {
    std::optional<std::uint64_t> id = Number(path[2]);
    if (!id) return Refuse(409, "no file is asked for by that question", true);
    return ReceiveFile(req, *id);
  }
  Station* station = StationAt(path[2]);
  if (!station) return Refuse(404, "no such controller or operation", true);
  return StartTransfer(req, *station, *ParseTransfer(path[3]));
}

HttpAnswer DashboardServer::Impl::StartTransfer(const HttpRequest& req, Station& station,
                                                TransferKind kind) {
  // Everything that would refuse the operation is checked before the file is read.
  TransferRequest transfer;
  transfer.kind = kind;
  // Only a download reads encoding and frame; the other kinds ignore them. Without a frame
  // parameter the default of TransferRequest stays.
  if (kind == TransferKind::kDownload) {
    transfer.encoding = req.Param("encoding").value_or("auto");
    if (transfer.encoding != "auto" && transfer.encoding != "12" && transfer.encoding != "16") {
      return Refuse(400, "encoding takes auto, 12 or 16", true);
    }
    if (std::optional<std::string> text = req.Param("frame")) {
      // The whole text must be a number in range: "-1" and "255" pass, "256" and "5x" are refused.
      auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), transfer.frame);
      if (ec != std::errc() || end != text->data() + text->size() || transfer.frame < -1 ||
          transfer.frame > 255) {
        return Refuse(400, "frame takes a tool frame from 0 to 255, or -1 for the file's own",
                      true);
      }
    }
  }
  const bool microcode = kind == TransferKind::kFlash;
  // Looks through all stations, this one included, and returns empty text when no update runs. It
  // captures only this, because a copy of it lives on in the sink's callback after this method has
  // returned.
  auto anotherUpdate = [this]() -> std::string {
    for (const Station* other : parts.stations) {
      if (other->Transfer() == TransferKind::kFlash) {
        return std::string(TransferWords(TransferKind::kFlash)) + " runs on " + other->Port() +
               ": one at a time, since every update writes the one upload log";
      }
    }
    return "";
  };
  // Asked now to spare the page a long upload that could not start, and asked again when the file
  // is whole.
  if (microcode) {
    if (std::string busy = anotherUpdate(); !busy.empty()) return Refuse(409, busy, true);
  }
  if (std::string refusal = station.TransferRefusal(); !refusal.empty()) {
    return Refuse(409, refusal, true);
  }
  if (!req.HasBody()) return Refuse(400, "no file was sent: the request's body is the file", true);
  HttpAnswer answer;
  answer.kind = HttpAnswer::Kind::kReceive;
  answer.credentialed = true;
  // The limit also makes the message: 16384 KiB for microcode, 1024 KiB for the other kinds.
  answer.limit = microcode ? kMaxMicrocodeFile : kMaxCalibrationFile;
  answer.tooLarge = std::string(microcode ? "a microcode" : "a calibration") + " file is at most " +
                    std::to_string(answer.limit / 1024) + " KiB";
  // Create is called only after every refusal above, so a refused request starts no file. The
  // callback keeps its own copy of transfer, and is mutable because it moves the file into that
  // copy and then submits it.
  answer.sink = std::make_unique<UploadSink>(
      parts.uploads->Create(microcode ? "microcode" : "calibration", microcode ? ".mot" : ".dat",
                            req.Header(kFileNameHeader)),
      [this, &station, transfer, microcode,
       anotherUpdate](std::shared_ptr<const UploadedFile> file) mutable {
        // Another update may have started while this file came.
        if (microcode) {
          if (std::string busy = anotherUpdate(); !busy.empty()) {
            return HttpResponse::Refusal(409, busy);
          }
        }
        transfer.file = std::move(file);
        // A sink can return only an HttpResponse, so just that part of Accepted's answer is used:
        // 202 with the operation number, or 409 if the station refuses now.
        return Accepted(station.Submit(std::move(transfer))).response;
      });
  return answer;
}

HttpAnswer DashboardServer::Impl::ReceiveFile(const HttpRequest& req, std::uint64_t id) {
  std::optional<PageQuestion> question = parts.board->Find(id);
  if (!question || !question->file)
    return Refuse(409, "no file is asked for by that question", true);
  // The question's filter sets both the file's extension and its limit: ".mot" may have 16384 KiB,
  // any other 1024 KiB.
  const std::string extension = FilterExtension(question->filter);
  HttpAnswer answer;
  answer.kind = HttpAnswer::Kind::kReceive;
  answer.credentialed = true;
  answer.limit = extension == ".mot" ? kMaxMicrocodeFile : kMaxCalibrationFile;
  answer.tooLarge = "the file is at most " + std::to_string(answer.limit / 1024) + " KiB";
  // The callback keeps the id, not the question found above, as the question may be gone by the
  // time the file is whole; the board is asked again then.
  answer.sink = std::make_unique<UploadSink>(
      parts.uploads->Create("dialog", extension, req.Header(kFileNameHeader)),
      [this, id](std::shared_ptr<const UploadedFile> file) {
        PageAnswer given;
        given.upload = std::move(file);
        // The path is read through given.upload because file has just been moved from and is
        // empty.
        given.file = given.upload->Path();
        if (!parts.board->Answer(id, given)) {
          return HttpResponse::Refusal(409, "that question is no longer asked");
        }
        return HttpResponse::Of(200, Json::MakeObject());
      });
  return answer;
}

}  // namespace brellix::cli::dashboard
