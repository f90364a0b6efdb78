// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Feeds arbitrary bytes to CalvexWriter::Load, then writes back what was read. Either may fail
// with an automation error; anything else (a crash, a hang, another exception, undefined
// behaviour) is a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CalFileReader.h"
#include "CalFileWriter.h"
#include "TextInput.h"
#include "automation/Error.h"
#include "calvex/CalvexWriter.h"

namespace {

// One file per fuzzing process, rewritten for every input. It is unlinked at once and reached
// through its descriptor, so nothing is left behind when the process ends.
struct InputFile {
  InputFile() {
    char pattern[] = "/tmp/calvex-fuzz-XXXXXX";
    fd = mkstemp(pattern);
    if (fd < 0) std::abort();
    unlink(pattern);
    path = "/proc/self/fd/" + std::to_string(fd);
  }
  void Write(const std::uint8_t* data, std::size_t size) const {
    if (ftruncate(fd, 0) != 0) std::abort();
    off_t offset = 0;
    while (size > 0) {
      const ssize_t written = pwrite(fd, data, size, offset);
      if (written <= 0) std::abort();
      data += written;
      offset += written;
      size -= static_cast<std::size_t>(written);
    }
  }
  int fd = -1;
  std::string path;
};

const InputFile& Input() {
  static const InputFile file;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input().Write(data, size);
  calvex::CalvexWriter writer;
  writer.WriteADCCountGain(size % 2 == 0);
  writer.WriteTempCompInfo(size % 3 == 0);
  try {
    writer.Load(Input().path);
  } catch (const automation::Error&) {
  }
  try {
    calvex::TextInput again = calvex::TextInput::FromText(calvex::FormatCalFile(writer));
    calvex::CalvexWriter reread;
    calvex::ReadCalFile(reread, again);
  } catch (const automation::Error&) {
  }
  return 0;
}
