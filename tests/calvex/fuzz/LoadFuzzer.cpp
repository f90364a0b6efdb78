// Feeds arbitrary bytes to CalvexWriter::Load, then writes back what was read. Either may fail
// with an automation error; anything else (a crash, a hang, another exception, undefined
// behaviour) is a fault.
#include <fcntl.h>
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

// One file per fuzzing process, rewritten for every input.
const std::string& InputFile() {
  static const std::string path = [] {
    std::string pattern = "/tmp/calvex-fuzz-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    return pattern;
  }();
  return path;
}

void WriteInput(const std::uint8_t* data, std::size_t size) {
  const int fd = open(InputFile().c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) std::abort();
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written <= 0) std::abort();
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteInput(data, size);
  calvex::CalvexWriter writer;
  writer.WriteADCCountGain(size % 2 == 0);
  writer.WriteTempCompInfo(size % 3 == 0);
  try {
    writer.Load(InputFile());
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
