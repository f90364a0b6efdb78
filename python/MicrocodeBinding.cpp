// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The microcode update from Python: the check of a file, the result of Controller.FlashMicrocode
// and the folder of the upload log.
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>

#include "Bindings.h"
#include "brellix/MicrocodeCheck.h"
#include "brellix/UploadLogFolder.h"

namespace brellix::python {

namespace {

// Gives Python the results of a microcode update and of a dry check of a file, as plain dicts and
// lists. The calls into the library run without the GIL and fill a C++ value first; the Python
// objects are built from it only once the GIL is held again. The last result belongs to a
// controller and is read under its session's lock, while the file check and the log folder need no
// session.
py::list Codes(const std::vector<std::string>& codes) {
  py::list list;
  for (const auto& code : codes) list.append(code);
  return list;
}

py::dict ResultDict(const FlashResult& r) {
  py::dict out;
  out["confirmed"] = r.confirmed;
  out["completed"] = r.completed;
  out["succeeded"] = r.Succeeded();
  // The cast to py::object gives both branches a common type, since None and a str have none of
  // their own.
  out["uploadLog"] = r.uploadLog.empty() ? py::object(py::none()) : py::str(r.uploadLog);
  out["blocksWritten"] = Codes(r.blocksWritten);
  out["echoMismatches"] = Codes(r.echoMismatches);
  out["readBackDiffered"] = Codes(r.readBackDiffered);
  return out;
}

}  // namespace

void BindMicrocode(py::module_& m, ControllerClass& controller) {
  controller.def(
      "LastFlashResult",
      [](ControllerSession& s) {
        // The lambda returns by value, so the result is a copy made while the lock is held. A
        // later update on another thread can't change it while the dict is being built.
        FlashResult result = WithController(s, [](Controller& c) { return c.LastFlashResult(); });
        return ResultDict(result);
      },
      "What the last FlashMicrocode did, as a dict: confirmed (the warning answered Yes), "
      "completed (every block written), succeeded (and each read back equal), uploadLog (its "
      "path, or None), blocksWritten, echoMismatches (blocks with their one tolerated wrong "
      "echo) and readBackDiffered, each a list of block codes such as \"0500\".");

  m.def(
      "CheckMicrocode",
      [](const std::filesystem::path& fileName) {
        MicrocodeCheck check;
        {
          // The inner block ends the release before the first Python object is made, and check is
          // declared outside so that it survives the block. If CheckMicrocode throws, unwinding
          // takes the GIL back before the error is translated.
          py::gil_scoped_release released;
          check = CheckMicrocode(fileName.string());
        }
        py::dict out;
        out["records"] = check.records;
        out["skippedBytes"] = check.skippedBytes;
        py::list blocks;
        for (const auto& b : check.blocks) {
          py::dict block;
          block["code"] = b.code;
          block["base"] = b.base;
          block["fileBytes"] = b.fileBytes;
          block["checksum"] = b.checksum;
          // The size is passed explicitly, so zero bytes inside the image are kept; the bytes
          // object holds its own copy and doesn't depend on check.
          block["image"] = py::bytes(reinterpret_cast<const char*>(b.image.data()), b.image.size());
          blocks.append(block);
        }
        out["blocks"] = blocks;
        return out;
      },
      py::arg("fileName"),
      "Reads and checks a Motorola S-record file as FlashMicrocode would, without a controller, "
      "and returns what an update would write: a dict with records (S1 and S2), skippedBytes "
      "(data below 4000 hex, which no block takes) and blocks in the order written, each a dict "
      "with code, base, fileBytes, checksum (of its FW line) and image (4096 bytes). A file the "
      "update would refuse raises the same brellix.Error.");
  m.def(
      "SetUploadLogFolder",
      [](const std::filesystem::path& folder) { SetUploadLogFolder(folder.string()); },
      py::arg("folder"),
      "The folder of the upload log uploadLog.txt for every update of the process; \"\" goes "
      "back to the default ($XDG_STATE_HOME/brellix or ~/.local/state/brellix; the build tree's "
      "logs/ for a library run from its build tree).");
  m.def("UploadLogFolder", &UploadLogFolder, "The folder the upload log goes to.");
}

}  // namespace brellix::python
