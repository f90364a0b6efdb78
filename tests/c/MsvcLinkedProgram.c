// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
/* A program as Microsoft's tools build it against brellix-c.lib: compiled for the MSVC target,
 * linked by an MSVC-compatible linker without any C run-time, and run. Its exit status says how
 * far it got: 0 when it read the power-on record of "sim:" through the DLL. */
#include <brellix/brellix.h>

int entry(void) {
  brellix_controller *c = 0;
  int32_t record[7];
  int result;
  if (brellix_version() != BRELLIX_VERSION_NUMBER) return 10;
  if (brellix_controller_create(BRELLIX_VIRTUAL_CLOCK, &c) != BRELLIX_OK) return 11;
  if (brellix_open(c, "sim:", 0) != BRELLIX_OK) {
    result = 12;
  } else if (brellix_read_record(c, record) != BRELLIX_OK) {
    result = 13;
  } else {
    result = record[0] == 0 && record[3] == 400 ? 0 : 14;
  }
  brellix_controller_destroy(c);
  return result;
}
