// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The S-record reader of the microcode update: the text of a file read into records, sorted and
// laid out in the blocks an update would write. A file that fails its checks is refused with an
// automation error; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "automation/Error.h"
#include "microcode/FlashBlocks.h"
#include "microcode/SRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    brellix::microcode::SRecordList records = brellix::microcode::ParseSRecordText(text);
    brellix::microcode::SortRecords(records);
    brellix::microcode::PlanUpdate(records);
  } catch (const automation::Error&) {
  }
  return 0;
}
