// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
/* forces PORT [COUNT]: opens the controller on PORT ("/dev/ttyUSB0", "COM3", "tcp://host:4001",
 * or "sim:" for the simulated controller inside the library), prints one record in calibrated
 * units, then streams COUNT records (default 100) and prints the mean of each axis. Every
 * failure is printed with the library's message.
 *
 * Build against an installed Brellix:  cc forces.c $(pkg-config --cflags --libs brellix-c)
 */
#include <brellix/brellix.h>
#include <stdio.h>
#include <stdlib.h>

static const char *const kAxes[6] = {"FX", "FY", "FZ", "TX", "TY", "TZ"};

/* Prints what went wrong on the controller: its number and the message a person reads. */
static int report(brellix_controller *controller, const char *what) {
  char message[512];
  size_t needed = 0;
  brellix_status status = brellix_last_error_text(controller, BRELLIX_ERROR_MESSAGE, message,
                                                  sizeof message, &needed);
  fprintf(stderr, "forces: %s failed: error 0x%08lX: %s%s\n", what,
          (unsigned long)brellix_last_error(controller), message,
          status == BRELLIX_E_BUFFER_TOO_SMALL ? "..." : "");
  return 1;
}

int main(int argc, char **argv) {
  brellix_controller *controller = NULL;
  double forces[6], sums[6] = {0, 0, 0, 0, 0, 0};
  char force_units[16], torque_units[16];
  int32_t status_code = 0;
  size_t count = 100, read = 0, i;
  double *records;
  int axis, failed = 0;

  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: forces PORT [COUNT]\n");
    return 2;
  }
  if (argc == 3) count = (size_t)strtoul(argv[2], NULL, 10);
  if (brellix_controller_create(BRELLIX_REAL_CLOCK, &controller) != BRELLIX_OK) {
    fprintf(stderr, "forces: no controller object could be made\n");
    return 1;
  }
  /* Opening restarts the controller, which tells its generation and record format. */
  if (brellix_open(controller, argv[1], NULL) != BRELLIX_OK) {
    failed = report(controller, "opening the port");
    goto done;
  }
  if (brellix_calibration_text(controller, BRELLIX_INFO_FORCE_UNITS, force_units,
                               sizeof force_units, NULL) != BRELLIX_OK ||
      brellix_calibration_text(controller, BRELLIX_INFO_TORQUE_UNITS, torque_units,
                               sizeof torque_units, NULL) != BRELLIX_OK) {
    failed = report(controller, "reading the calibration units");
    goto done;
  }

  if (brellix_read_calibrated(controller, forces, &status_code) != BRELLIX_OK) {
    failed = report(controller, "reading a record");
    goto done;
  }
  printf("status %ld", (long)status_code);
  for (axis = 0; axis < 6; ++axis) {
    printf("  %s %.3f %s", kAxes[axis], forces[axis], axis < 3 ? force_units : torque_units);
  }
  printf("\n");

  /* Records of the stream, six values each, into one array. */
  records = malloc(6 * (count > 0 ? count : 1) * sizeof *records);
  if (records == NULL) goto done;
  if (brellix_stream_start(controller) != BRELLIX_OK ||
      brellix_stream_read_calibrated(controller, records, NULL, count, &read) != BRELLIX_OK) {
    failed = report(controller, "streaming");
    brellix_stream_stop(controller);
  } else if (brellix_stream_stop(controller) != BRELLIX_OK) {
    failed = report(controller, "stopping the stream");
  }
  for (i = 0; i < read; ++i) {
    for (axis = 0; axis < 6; ++axis) sums[axis] += records[6 * i + axis];
  }
  free(records);
  if (read > 0) {
    printf("mean of %lu records", (unsigned long)read);
    for (axis = 0; axis < 6; ++axis) printf("  %s %.3f", kAxes[axis], sums[axis] / (double)read);
    printf("\n");
  }

done:
  brellix_controller_destroy(controller);
  return failed;
}
