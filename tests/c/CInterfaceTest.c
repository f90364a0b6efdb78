// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
/* The C interface from a C99 program, as a host in C (or any language calling it) uses it:
 * every group of functions against the simulated controller inside the library ("sim:", on the
 * virtual clock), each of the interface's own error paths, and a session with brellix-sim on a
 * real line.
 *
 *   c_interface_test DATA_FOLDER WORK_FOLDER [DEVICE]
 *
 * DATA_FOLDER holds FT12345.dat, WORK_FOLDER takes the files the test writes, DEVICE is the port
 * of a running brellix-sim (a pseudo-terminal, COM7 under wine). Without a DEVICE everything else
 * runs and the program ends with status 77, which the test runner shows as skipped. */
#include <brellix/brellix.h>
#include <math.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Runs groups of checks one after another from main and counts failures in one shared counter
// without stopping, so a single run reports everything that went wrong and the final count decides
// the exit status. Each group that needs a controller creates its own and destroys it, which keeps
// device state from leaking between groups; only the two folders and the library-wide settings of
// the first group outlast it. The checking macros all end in fail, which writes that plain
// counter, so the worker threads note their findings in a struct and the main thread checks them
// after joining.
static int failures = 0;
static const char* data_folder;
static const char* work_folder;

// Returns after printing and counting, so the caller carries on with its next line. A check
// therefore protects nothing that follows it: where a later call needs a valid handle, the test
// has to return by itself. The increment is not atomic, which ties this function to the main
// thread.
static void fail(const char* file, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  fprintf(stderr, "%s:%d: ", file, line);
  vfprintf(stderr, format, args);
  fprintf(stderr, "\n");
  va_end(args);
  ++failures;
}

// The do-while(0) turns the macro into one statement, so it can stand unbraced under an if or a
// for. The condition's text is passed as an argument to "%s" and not as the format, so a percent
// sign in it would print as it is.
#define CHECK(condition)                                          \
  do {                                                            \
    if (!(condition)) fail(__FILE__, __LINE__, "%s", #condition); \
  } while (0)

/* A status as expected; otherwise the failure with the message the library kept for it. */
#define EXPECT_STATUS(expected, call)                                                          \
  do {                                                                                         \
    brellix_status got_ = (call);                                                              \
    if (got_ != (brellix_status)(expected)) {                                                  \
      char message_[512] = "";                                                                 \
      brellix_thread_last_error_text(BRELLIX_ERROR_MESSAGE, message_, sizeof message_, NULL);  \
      fail(__FILE__, __LINE__, "%s: status 0x%08lX, expected 0x%08lX (%s)", #call,             \
           (unsigned long)got_, (unsigned long)(expected), got_ != 0 ? message_ : "no error"); \
    }                                                                                          \
  } while (0)
// Because the argument passes through a second macro, it is expanded before EXPECT_STATUS turns it
// into text. A failure message therefore shows a macro such as NULL in its expanded form, unlike
// one from EXPECT_STATUS used directly.
#define EXPECT_OK(call) EXPECT_STATUS(BRELLIX_OK, call)

// The comparison is written as "not within" so that NaN on either side fails: every ordered
// comparison with NaN is false, and a test for "greater than" would let it pass. A tolerance of 0
// demands exact equality.
#define EXPECT_NEAR(expected, actual, tolerance)                          \
  do {                                                                    \
    double e_ = (expected), a_ = (actual);                                \
    if (!(fabs(e_ - a_) <= (tolerance)))                                  \
      fail(__FILE__, __LINE__, "%s is %g, expected %g", #actual, a_, e_); \
  } while (0)

// Both arguments must be terminated strings, and they are evaluated a second time when the check
// fails, so they should have no side effects.
#define EXPECT_TEXT(expected, actual)                                                           \
  do {                                                                                          \
    if (strcmp((expected), (actual)) != 0)                                                      \
      fail(__FILE__, __LINE__, "%s is \"%s\", expected \"%s\"", #actual, (actual), (expected)); \
  } while (0)

// The part comes first and the text second, the reverse of strstr. An empty part is found in any
// text, so it would check nothing.
#define EXPECT_CONTAINS(part, text)                                                        \
  do {                                                                                     \
    if (strstr((text), (part)) == NULL)                                                    \
      fail(__FILE__, __LINE__, "%s is \"%s\", which lacks \"%s\"", #text, (text), (part)); \
  } while (0)

// A path longer than the buffer is cut and still terminated, never written past the end. The
// forward slash separates folders on Windows as well.
static void path_in(char* out, size_t size, const char* folder, const char* name) {
  snprintf(out, size, "%s/%s", folder, name);
}

/* The record a controller sends at power-on with the simulator's standing load, in counts, and
 * that load in calibrated units (N and N-m with 40 counts per N and 1000 per N-m). */
static const int32_t kPowerOnRecord[7] = {0, 60, -90, 400, 125, -50, 20};
// These are the record's counts divided by the counts per unit: 60 / 40 = 1.5 N and 125 / 1000 =
// 0.125 N-m. The record's first entry is no load, so kLoad[i] belongs to kPowerOnRecord[i + 1];
// changing one table means changing the other.
static const double kLoad[6] = {1.5, -2.25, 10.0, 0.125, -0.05, 0.02};

// NULL comes back only when the handle could not be created, which is why each caller tests for
// it. If just the open fails, the failure is counted and the handle is still returned, so it can
// be destroyed. The caller owns it. Options for the simulator follow the colon in the port name.
static brellix_controller* open_sim(const char* port) {
  brellix_controller* c = NULL;
  EXPECT_OK(brellix_controller_create(BRELLIX_VIRTUAL_CLOCK, &c));
  if (c != NULL) EXPECT_OK(brellix_open(c, port, NULL));
  return c;
}

// None of these calls takes a handle, so their errors are looked up on the calling thread.
static void test_the_library(void) {
  char text[64];
  size_t needed = 0;
  CHECK(brellix_version() == BRELLIX_VERSION_NUMBER);
  EXPECT_TEXT(BRELLIX_VERSION_TEXT, brellix_version_text());

  /* The settings the brellix command names, with the same names. */
  CHECK(brellix_setting_count() > 10);
  EXPECT_OK(brellix_setting_info(0, BRELLIX_SETTING_NAME, text, sizeof text, &needed));
  EXPECT_TEXT("data-mode", text);
  // The size counts the terminator: "data-mode" has 9 characters, so 10 is expected. The same rule
  // holds for the other text functions tested below.
  CHECK(needed == strlen("data-mode") + 1);
  // Indexes run from 0 to the count minus one, so the count itself is the first one out of range.
  EXPECT_STATUS(
      BRELLIX_E_SUBSCRIPT_OUT_OF_RANGE,
      brellix_setting_info(brellix_setting_count(), BRELLIX_SETTING_NAME, text, sizeof text, NULL));
  CHECK(brellix_thread_last_error() == BRELLIX_E_SUBSCRIPT_OUT_OF_RANGE);
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_setting_info(0, 7, text, sizeof text, NULL));

  /* The library-wide settings, and a code that cannot be one. */
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_set_unlock_code("short"));
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_set_unlock_code(NULL));
  EXPECT_OK(brellix_set_unlock_code("KVM3158926"));
  // This holds for the library and not for one handle, so it is still in force when test_flash
  // asks for its upload log. main has to keep this group ahead of that one.
  EXPECT_OK(brellix_set_upload_log_folder(work_folder));
}

/* Every text of the interface comes out the same way: the size needed, as much as fits, and the
 * whole text again from the handle. */
static void test_text_into_buffers(void) {
  // The two buffers are sized for the two outcomes: 256 bytes hold the whole text, 8 bytes force a
  // cut.
  brellix_controller* c = open_sim("sim:");
  char whole[256], small[8];
  size_t needed = 0, again = 0;
  if (c == NULL) return;

  EXPECT_OK(brellix_get_setting(c, "startup-buffer", whole, sizeof whole, &needed));
  EXPECT_OK(brellix_set_setting(c, "startup-buffer", "CD A;CD D;SA 4"));
  EXPECT_OK(brellix_get_setting(c, "startup-buffer", whole, sizeof whole, &needed));
  EXPECT_TEXT("CD A;CD D;SA 4", whole);
  // "CD A;CD D;SA 4" has 14 characters, so the size reported is 15.
  CHECK(needed == strlen(whole) + 1);

  /* Too small: cut and terminated, the size it needs, and the whole text kept. */
  memset(small, 'x', sizeof small);
  // The buffer was filled with 'x' beforehand, so a terminator found in it must come from the
  // call. Of the 8 bytes, 7 hold text and the last ends it, which gives "CD A;CD".
  EXPECT_STATUS(BRELLIX_E_BUFFER_TOO_SMALL,
                brellix_get_setting(c, "startup-buffer", small, sizeof small, &again));
  // The size reported is that of the whole text and not of the part that fitted, so a host can
  // allocate it and ask again.
  CHECK(again == needed);
  EXPECT_TEXT("CD A;CD", small);
  CHECK(brellix_last_error(c) == BRELLIX_E_BUFFER_TOO_SMALL);
  EXPECT_OK(brellix_last_text(c, whole, sizeof whole, NULL));
  EXPECT_TEXT("CD A;CD D;SA 4", whole);
  // A buffer of size 0 with a real pointer counts as too small, while the NULL pointer with size 0
  // further down is a plain question for the size and succeeds.
  EXPECT_STATUS(BRELLIX_E_BUFFER_TOO_SMALL, brellix_last_text(c, small, 0, &again));
  CHECK(again == needed);

  /* No buffer: only the size. */
  again = 0;
  EXPECT_OK(brellix_get_setting(c, "startup-buffer", NULL, 0, &again));
  CHECK(again == needed);

  /* The error texts are copied the same way, and reading them changes nothing. */
  EXPECT_STATUS(BRELLIX_E_BUFFER_TOO_SMALL,
                brellix_last_error_text(c, BRELLIX_ERROR_DETAIL, small, sizeof small, &again));
  CHECK(again > sizeof small);
  CHECK(brellix_last_error(c) == BRELLIX_E_BUFFER_TOO_SMALL);
  // The successful size query in between has not cleared the error: a handle's last error stands
  // until another failure replaces it, so it means something only after a call that failed.
  EXPECT_OK(brellix_last_error_text(c, BRELLIX_ERROR_DESCRIPTION, whole, sizeof whole, NULL));
  EXPECT_TEXT("The buffer is too small for the text", whole);
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT,
                brellix_last_error_text(c, 9, whole, sizeof whole, NULL));
  brellix_controller_destroy(c);
}

static void test_lifecycle_and_commands(void) {
  brellix_controller* c = NULL;
  char reply[256], message[512];
  size_t needed = 0;
  // The outputs start at -1, which is neither of the flag's values nor a timeout set here, so a
  // getter that returned success without writing would be noticed.
  int32_t flag = -1;
  double seconds = -1;
  int32_t record[7];

  // A refused creation must leave the handle as it was. The check that follows relies on c having
  // started as NULL.
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_controller_create(8, &c));
  CHECK(c == NULL);
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_controller_create(0, NULL));
  EXPECT_OK(brellix_controller_create(BRELLIX_VIRTUAL_CLOCK, &c));
  if (c == NULL) return;
  CHECK(brellix_last_error(c) == 0);

  /* Settings of the object before a port opens. */
  EXPECT_OK(brellix_is_open(c, &flag));
  CHECK(flag == 0);
  // Read before any setter has run, these show the defaults of a fresh object: both the restart on
  // opening and the restoring of memory are on.
  EXPECT_OK(brellix_get_reset_on_open(c, &flag));
  CHECK(flag == 1);
  EXPECT_OK(brellix_get_restore_memory(c, &flag));
  CHECK(flag == 1);
  EXPECT_OK(brellix_set_restore_memory(c, 0));
  EXPECT_OK(brellix_get_restore_memory(c, &flag));
  CHECK(flag == 0);
  EXPECT_OK(brellix_set_timeout(c, 0.5));
  EXPECT_OK(brellix_get_timeout(c, &seconds));
  EXPECT_NEAR(0.5, seconds, 1e-9);
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_get_timeout(c, NULL));
  // The handle is valid here and only the port is missing, so the error differs from the one for a
  // NULL handle.
  EXPECT_STATUS(BRELLIX_E_NO_PORT_OPEN, brellix_read_record(c, record));

  /* A port that does not open says which and why. */
  EXPECT_STATUS(BRELLIX_E_OPEN_FAILED, brellix_open(c, "sim:no-such-option", NULL));
  EXPECT_OK(brellix_last_error_text(c, BRELLIX_ERROR_MESSAGE, message, sizeof message, NULL));
  EXPECT_CONTAINS("sim:no-such-option", message);
  EXPECT_CONTAINS("no-such-option", message);
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_open(c, NULL, NULL));

  EXPECT_OK(brellix_open(c, "sim:", "9600,n,8,1"));
  EXPECT_OK(brellix_is_open(c, &flag));
  CHECK(flag == 1);

  /* A query and its reply; commands that have functions of their own are refused, and so is a
   * command the controller does not know, with its own error code. */
  EXPECT_OK(brellix_send_command(c, "SF", 0.0, reply, sizeof reply, &needed));
  CHECK(needed == strlen(reply) + 1);
  // The reply is kept whole: the echo of the command, a line end, the ACK byte and then the value.
  // An octal escape takes at most three digits, so "\006100" is byte 6 followed by the text 100; a
  // hexadecimal escape would swallow the digits after it.
  EXPECT_CONTAINS("SF\r\n\006100\r\n", reply);
  EXPECT_STATUS(BRELLIX_E_COMMAND_NOT_ALLOWED,
                brellix_send_command(c, "QS", 0.0, reply, sizeof reply, NULL));
  EXPECT_STATUS(BRELLIX_E_EMPTY_COMMAND,
                brellix_send_command(c, "", 0.0, reply, sizeof reply, NULL));
  // The controller's own error number is carried inside the status, 101 here, so a host can tell a
  // refusal by the device from one by the library.
  EXPECT_STATUS(BRELLIX_E_CONTROLLER(101),
                brellix_send_command(c, "XYZ", 0.0, reply, sizeof reply, NULL));
  EXPECT_OK(brellix_last_error_text(c, BRELLIX_ERROR_DESCRIPTION, message, sizeof message, NULL));
  EXPECT_CONTAINS("Unknown command", message);
  // A failure on a handle is recorded for the calling thread too, so both lookups give the same
  // status.
  CHECK(brellix_thread_last_error() == BRELLIX_E_CONTROLLER(101));
  EXPECT_OK(brellix_purge(c));
  EXPECT_OK(brellix_read_from_port(c, reply, sizeof reply, &needed));
  // After the purge nothing waits on the port. An empty text still needs one byte for its
  // terminator, so 1 means that nothing was read, and it is no error.
  CHECK(needed == 1);

  EXPECT_OK(brellix_close(c));
  EXPECT_OK(brellix_is_open(c, &flag));
  CHECK(flag == 0);
  // Closing ends the session but not the handle, which has to be destroyed separately. Destroying
  // NULL does nothing, as with free.
  brellix_controller_destroy(c);
  brellix_controller_destroy(NULL);
}

/* A NULL handle fails on the calling thread alone, naming the function. */
static void test_null_handles(void) {
  char message[256];
  int32_t record[7];
  double values[6];
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_read_record(NULL, record));
  CHECK(brellix_thread_last_error() == BRELLIX_E_INVALID_ARGUMENT);
  EXPECT_OK(brellix_thread_last_error_text(BRELLIX_ERROR_DETAIL, message, sizeof message, NULL));
  EXPECT_TEXT("brellix_read_record: the controller is NULL", message);
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_read_calibrated(NULL, values, NULL));
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_calfile_load(NULL, "x.dat"));
  EXPECT_OK(brellix_thread_last_error_text(BRELLIX_ERROR_DETAIL, message, sizeof message, NULL));
  EXPECT_TEXT("brellix_calfile_load: the calibration file is NULL", message);
  // Asked about no handle, the function answers with an error status and not with 0, which would
  // read as "no error".
  CHECK(brellix_last_error(NULL) == BRELLIX_E_INVALID_ARGUMENT);
  CHECK(brellix_calfile_last_error(NULL) == BRELLIX_E_INVALID_ARGUMENT);
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_last_error_text(NULL, BRELLIX_ERROR_MESSAGE,
                                                                    message, sizeof message, NULL));
}

static void test_records_bias_and_peaks(void) {
  brellix_controller* c = open_sim("sim:");
  int32_t record[7], minima[6], maxima[6], status_code = -1;
  double values[6];
  int i;
  if (c == NULL) return;

  EXPECT_OK(brellix_read_record(c, record));
  // All seven entries are compared, including the first, which is 0 here.
  for (i = 0; i < 7; ++i) CHECK(record[i] == kPowerOnRecord[i]);
  EXPECT_OK(brellix_read_calibrated(c, values, &status_code));
  CHECK(status_code == 0);
  for (i = 0; i < 6; ++i) EXPECT_NEAR(kLoad[i], values[i], 1e-9);
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_read_record(c, NULL));

  /* Bias makes the standing load zero; unbias gives it back. */
  EXPECT_OK(brellix_bias(c));
  EXPECT_OK(brellix_read_record(c, record));
  // The loop starts at 1 because the bias acts on the six loads; the first entry of a record is
  // not one of them.
  for (i = 1; i < 7; ++i) CHECK(record[i] == 0);
  EXPECT_OK(brellix_unbias(c));
  EXPECT_OK(brellix_read_record(c, record));
  CHECK(record[3] == kPowerOnRecord[3]);
  EXPECT_OK(brellix_delete_all_biases(c));

  /* Peaks of a steady load are that load. */
  EXPECT_OK(brellix_set_collect_peaks(c, 1));
  // The order matters: collecting is switched on, older extremes are dropped, one record is taken
  // so that there is a reading, and only then are the peaks read.
  EXPECT_OK(brellix_clear_peaks(c));
  EXPECT_OK(brellix_read_record(c, record));
  EXPECT_OK(brellix_read_peaks(c, minima, maxima));
  for (i = 0; i < 6; ++i) {
    // The peaks are held as bounds around the load, not as equal to it. They have six entries
    // against the record's seven, hence the i + 1: minima[2] is compared with entry 3, which is
    // 400.
    CHECK(minima[i] <= kPowerOnRecord[i + 1]);
    CHECK(maxima[i] >= kPowerOnRecord[i + 1]);
  }
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_read_peaks(c, minima, NULL));
  brellix_controller_destroy(c);

  /* Without the restart the generation, and so the calibration, is not known: no guess. */
  c = NULL;
  EXPECT_OK(brellix_controller_create(BRELLIX_VIRTUAL_CLOCK, &c));
  if (c == NULL) return;
  // This has to come before the open, since it decides what the open does. The helper open_sim
  // cannot be used here because it opens at once with the default.
  EXPECT_OK(brellix_set_reset_on_open(c, 0));
  EXPECT_OK(brellix_open(c, "sim:", NULL));
  EXPECT_STATUS(BRELLIX_E_CALIBRATION_INFO, brellix_read_calibrated(c, values, NULL));
  brellix_controller_destroy(c);
}

static void test_streams(void) {
  brellix_controller* c = open_sim("sim:");
  // Raw records lie one after another with 7 values each, calibrated ones with 6. The third axis
  // of record i is therefore at 7 * i + 3 in the first layout and at 6 * i + 2 in the second.
  int32_t records[7 * 10], codes[4];
  double values[6 * 4];
  // A starting value of 99 shows that the failing call itself writes the 0 expected after it. A
  // host can thus trust the count even when the status is an error.
  size_t read = 99;
  int i;
  if (c == NULL) return;

  EXPECT_STATUS(BRELLIX_E_STREAMING_NOT_STARTED, brellix_stream_read(c, records, 1, &read));
  CHECK(read == 0);
  EXPECT_OK(brellix_stream_start(c));
  EXPECT_OK(brellix_stream_read(c, records, 10, &read));
  CHECK(read == 10);
  for (i = 0; i < 10; ++i) CHECK(records[7 * i + 3] == kPowerOnRecord[3]);
  // The same running stream serves raw and calibrated reads in turn; it need not be restarted to
  // change between them.
  EXPECT_OK(brellix_stream_read_calibrated(c, values, codes, 4, &read));
  CHECK(read == 4);
  for (i = 0; i < 4; ++i) {
    EXPECT_NEAR(kLoad[2], values[6 * i + 2], 1e-9);
    CHECK(codes[i] == 0);
  }
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_stream_read(c, NULL, 3, &read));
  CHECK(read == 0);
  // The refused read before this did not end the stream, so stopping it still succeeds. The read
  // after the stop then fails as it did before the start.
  EXPECT_OK(brellix_stream_stop(c));
  EXPECT_STATUS(BRELLIX_E_STREAMING_NOT_STARTED,
                brellix_stream_read_calibrated(c, values, NULL, 1, NULL));

  /* Only the enabled axes in type R: the others are no reading. */
  EXPECT_OK(brellix_set_data_type(c, BRELLIX_DATA_TYPE_ENABLED));
  EXPECT_OK(brellix_enable_axes(c, "FX FY FZ"));
  EXPECT_OK(brellix_stream_start(c));
  EXPECT_OK(brellix_stream_read_calibrated(c, values, NULL, 2, &read));
  EXPECT_OK(brellix_stream_stop(c));
  // This is the second of the two records: its values begin at index 6, so 6 is its first axis and
  // 9 to 11 are its three torques, which were not enabled. They come back as NaN and not as 0,
  // which would look like a measured zero.
  EXPECT_NEAR(kLoad[0], values[6], 1e-9);
  CHECK(isnan(values[9]) && isnan(values[10]) && isnan(values[11]));
  brellix_controller_destroy(c);
}

static void test_settings(void) {
  brellix_controller* c = open_sim("sim:");
  char value[128], message[512];
  size_t i;
  int16_t number = -1;
  int32_t on = -1;
  int32_t record[7];
  if (c == NULL) return;

  /* Every setting reads by its name. */
  for (i = 0; i < brellix_setting_count(); ++i) {
    char name[64];
    EXPECT_OK(brellix_setting_info(i, BRELLIX_SETTING_NAME, name, sizeof name, NULL));
    EXPECT_OK(brellix_get_setting(c, name, value, sizeof value, NULL));
  }
  EXPECT_OK(brellix_set_setting(c, "sample-frequency", "500"));
  EXPECT_OK(brellix_get_setting(c, "sample-frequency", value, sizeof value, NULL));
  EXPECT_TEXT("500", value);
  // The value written as text is read back as a number, which shows that the named and the typed
  // functions reach the same setting.
  EXPECT_OK(brellix_get_sample_frequency(c, &number));
  CHECK(number == 500);

  /* A name or a value the command would refuse is refused before anything is sent. */
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT,
                brellix_get_setting(c, "speed", value, sizeof value, NULL));
  EXPECT_OK(brellix_last_error_text(c, BRELLIX_ERROR_DETAIL, message, sizeof message, NULL));
  EXPECT_CONTAINS("no setting named 'speed'; the settings are data-mode, data-type", message);
  // One bad entry refuses the whole list, even though FX before it is an axis.
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_set_setting(c, "axes", "FX,QQ"));
  EXPECT_OK(brellix_last_error_text(c, BRELLIX_ERROR_DETAIL, message, sizeof message, NULL));
  EXPECT_CONTAINS("'QQ' is no axis", message);
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_set_setting(c, "averaging", NULL));

  /* The typed ones, and a value the library itself refuses. */
  EXPECT_OK(brellix_set_data_mode(c, BRELLIX_DATA_MODE_BINARY));
  EXPECT_OK(brellix_set_checksum(c, 1));
  EXPECT_OK(brellix_get_data_mode(c, &number));
  CHECK(number == BRELLIX_DATA_MODE_BINARY);
  EXPECT_OK(brellix_get_checksum(c, &on));
  CHECK(on == 1);
  // With binary mode and the checksum on, the record travels in another form, yet the decoded
  // value must still be the 400 of the ASCII reading.
  EXPECT_OK(brellix_read_record(c, record));
  CHECK(record[3] == kPowerOnRecord[3]);
  EXPECT_OK(brellix_get_setting(c, "data-mode", value, sizeof value, NULL));
  EXPECT_TEXT("binary", value);
  // Here the number reaches the library, which refuses it with a status of its own, unlike the
  // names and texts above that fail as invalid arguments.
  EXPECT_STATUS(BRELLIX_E_INVALID_VALUE, brellix_set_data_mode(c, 7));
  EXPECT_OK(brellix_set_data_mode(c, BRELLIX_DATA_MODE_ASCII));
  EXPECT_OK(brellix_set_data_type(c, BRELLIX_DATA_TYPE_DECIMAL));
  EXPECT_OK(brellix_get_data_type(c, &number));
  CHECK(number == BRELLIX_DATA_TYPE_DECIMAL);

  EXPECT_OK(brellix_set_line_feeds(c, 0));
  EXPECT_OK(brellix_get_line_feeds(c, &on));
  CHECK(on == 0);
  EXPECT_OK(brellix_set_averaging(c, 4));
  EXPECT_OK(brellix_get_averaging(c, &number));
  CHECK(number == 4);
  EXPECT_OK(brellix_set_temp_comp(c, 1));
  EXPECT_OK(brellix_get_temp_comp(c, &on));
  CHECK(on == 1);
  EXPECT_OK(brellix_set_monitoring(c, 0));
  EXPECT_OK(brellix_get_monitoring(c, &on));
  CHECK(on == 0);
  EXPECT_OK(brellix_set_collect_peaks(c, 1));
  EXPECT_OK(brellix_get_collect_peaks(c, &on));
  CHECK(on == 1);
  // The list may be separated by commas, as here, or by spaces, as in test_streams. It replaces
  // the former choice, so FY is off afterwards, and it is read back with commas.
  EXPECT_OK(brellix_enable_axes(c, "FX,TZ"));
  EXPECT_OK(brellix_is_axis_enabled(c, "TZ", &on));
  CHECK(on == 1);
  EXPECT_OK(brellix_is_axis_enabled(c, "FY", &on));
  CHECK(on == 0);
  EXPECT_OK(brellix_get_setting(c, "axes", value, sizeof value, NULL));
  EXPECT_TEXT("FX,TZ", value);
  brellix_controller_destroy(c);
}

static void test_restart_and_frames(void) {
  brellix_controller* c = open_sim("sim:");
  char text[512];
  // A transform is six numbers, three offsets and then three rotations, so this one shifts by 1, 2
  // and 3 and turns by 90 about the last axis.
  double version = 0, transform[6], created[6] = {1.0, 2.0, 3.0, 0.0, 0.0, 90.0};
  int16_t generation = -1, frame = -1;
  int32_t supported = -1;
  int i;
  if (c == NULL) return;

  EXPECT_OK(brellix_reset(c, text, sizeof text, NULL));
  EXPECT_CONTAINS("Version 6.01", text);
  EXPECT_OK(brellix_firmware_version(c, &version));
  EXPECT_NEAR(6.01, version, 1e-9);
  EXPECT_OK(brellix_controller_generation(c, &generation));
  CHECK(generation == 0);
  EXPECT_OK(brellix_supports_16bit_matrix(c, &supported));
  // Either answer is accepted, since the check is only that the flag was written and is a proper 0
  // or 1.
  CHECK(supported == 0 || supported == 1);

  EXPECT_OK(brellix_get_active_frame(c, &frame));
  CHECK(frame == 0);
  EXPECT_OK(brellix_frame_transform(c, transform));
  for (i = 0; i < 6; ++i) EXPECT_NEAR(0.0, transform[i], 1e-9);

  /* A new frame with a transform of its own, read back once selected. */
  EXPECT_OK(brellix_create_frame(c, 3, "probe", created));
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_create_frame(c, 4, "probe", NULL));
  // A frame is not selected by being created. Without this step the name and the transform read
  // next would be those of frame 0.
  EXPECT_OK(brellix_select_frame(c, 3));
  EXPECT_OK(brellix_get_active_frame(c, &frame));
  CHECK(frame == 3);
  EXPECT_OK(brellix_frame_name(c, text, sizeof text, NULL));
  EXPECT_TEXT("probe", text);
  EXPECT_OK(brellix_frame_transform(c, transform));
  // The tolerance is wider than the 1e-9 used for the base frame, leaving room for rounding of the
  // values that the controller stores and gives back.
  for (i = 0; i < 6; ++i) EXPECT_NEAR(created[i], transform[i], 0.01);
  // Frame 0 is made active again first, so that the frame deleted next is not the one in use.
  EXPECT_OK(brellix_select_frame(c, 0));
  EXPECT_OK(brellix_delete_frame(c, 3));
  EXPECT_OK(brellix_store_run_memory(c));
  EXPECT_OK(brellix_load_permanent_memory(c));
  brellix_controller_destroy(c);
}

static void test_calibration_info(void) {
  brellix_controller* c = open_sim("sim:");
  brellix_calibration_info info;
  char text[64], calfile[1024];
  // The matrix has 48 entries, 6 rows of 8, and the function takes no size, so a smaller array
  // would be overrun.
  double matrix[48];
  int16_t thermistor = 0;
  if (c == NULL) return;

  EXPECT_OK(brellix_read_calibration_info(c, &info));
  EXPECT_NEAR(40.0, info.counts_per_force, 1e-9);
  EXPECT_NEAR(1000.0, info.counts_per_torque, 1e-9);
  EXPECT_OK(brellix_calibration_text(c, BRELLIX_INFO_FORCE_UNITS, text, sizeof text, NULL));
  EXPECT_TEXT("N", text);
  EXPECT_OK(brellix_calibration_text(c, BRELLIX_INFO_TORQUE_UNITS, text, sizeof text, NULL));
  EXPECT_TEXT("N-m", text);
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT,
                brellix_calibration_text(c, 4, text, sizeof text, NULL));
  EXPECT_OK(brellix_calibration_matrix(c, matrix));
  EXPECT_OK(brellix_thermistor(c, &thermistor));

  /* Stored values are what the frame reads from then on. */
  EXPECT_OK(brellix_store_calibration_info(c, "lbf", "in", 20.0, 500.0, "FT777"));
  // The struct is a snapshot filled by the call, so it has to be read again to see what was just
  // stored.
  EXPECT_OK(brellix_read_calibration_info(c, &info));
  EXPECT_NEAR(20.0, info.counts_per_force, 1e-9);
  EXPECT_OK(brellix_calibration_text(c, BRELLIX_INFO_TORQUE_UNITS, text, sizeof text, NULL));
  EXPECT_TEXT("lbf-in", text);
  path_in(calfile, sizeof calfile, data_folder, "FT12345.dat");
  EXPECT_OK(brellix_store_calibration_from_file(c, calfile));
  // The serial number tells the two sources apart: FT777 was stored by hand just before, FT12345
  // can only come from the file.
  EXPECT_OK(brellix_calibration_text(c, BRELLIX_INFO_SERIAL_NUMBER, text, sizeof text, NULL));
  EXPECT_TEXT("FT12345", text);
  brellix_controller_destroy(c);
}

struct progress_seen {
  int calls;
  double last;
  int backwards;
  int outside;
};

// The user pointer is the struct handed over with the callback, so it must live until the call
// that reports progress returns. The callback only counts; the test judges the counts afterwards.
// Both ends of the range, 0.0 and 1.0, are allowed.
static void on_progress(void* user, const char* label, double fraction) {
  struct progress_seen* seen = (struct progress_seen*)user;
  (void)label;
  if (fraction < seen->last) ++seen->backwards;
  if (fraction < 0.0 || fraction > 1.0) ++seen->outside;
  seen->last = fraction;
  ++seen->calls;
}

static void test_download_and_verify(void) {
  brellix_controller* c = open_sim("sim:");
  // Success and failure are 0 and 1 in these fields, so -1 shows one that the call left unwritten.
  brellix_calibration_result result = {-1, -1, -1};
  struct progress_seen seen = {0, 0.0, 0, 0};
  char calfile[1024], missing[1024], text[512];
  if (c == NULL) return;
  path_in(calfile, sizeof calfile, data_folder, "FT12345.dat");
  path_in(missing, sizeof missing, work_folder, "no-such-file.dat");

  EXPECT_OK(brellix_download(c, calfile, -1, BRELLIX_MATRIX_CHOOSE, on_progress, &seen, &result));
  CHECK(result.transfer_failed == 0 && result.verified == 1 && result.succeeded == 1);
  CHECK(seen.calls > 0 && seen.outside == 0);
  EXPECT_OK(brellix_result_text(c, BRELLIX_RESULT_FIRST_MISMATCH, text, sizeof text, NULL));
  // With nothing differing, the first mismatch is an empty text and not an error.
  EXPECT_TEXT("", text);

  EXPECT_OK(brellix_verify(c, calfile, NULL, NULL, &result));
  CHECK(result.verified == 1);
  // The callback may be NULL but the result may not: the status alone does not say whether the
  // contents matched.
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_verify(c, calfile, NULL, NULL, NULL));
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT,
                brellix_download(c, calfile, -1, 14, NULL, NULL, &result));
  EXPECT_STATUS(BRELLIX_E_FILE_NOT_FOUND,
                brellix_download(c, missing, -1, BRELLIX_MATRIX_12BIT, NULL, NULL, &result));
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_result_text(c, 6, text, sizeof text, NULL));
  brellix_controller_destroy(c);

  /* A byte the controller stores wrong is a transfer that went through but does not verify:
   * the status says it ran, the result what it came to. */
  c = open_sim("sim:download-wrong-byte=40");
  if (c == NULL) return;
  // The fault is an option of the simulated port, which is why a fresh controller is opened for
  // it. The status is still OK here, so a host that looks only at the status would take this
  // download for a good one.
  EXPECT_OK(brellix_download(c, calfile, -1, BRELLIX_MATRIX_CHOOSE, NULL, NULL, &result));
  CHECK(result.succeeded == 0 && result.verified == 0);
  EXPECT_OK(brellix_result_text(c, BRELLIX_RESULT_FIRST_MISMATCH, text, sizeof text, NULL));
  CHECK(text[0] != '\0');
  brellix_controller_destroy(c);
}

/* The Cancel button of a host: the progress callback asks the download to stop. */
struct cancel_at {
  // Borrowed and not owned: the handle must stay alive for as long as the callback can run.
  brellix_controller* controller;
  int calls;
  int at; /* the call that cancels */
};

static void cancel_on_progress(void* user, const char* label, double fraction) {
  struct cancel_at* cancel = (struct cancel_at*)user;
  (void)label;
  (void)fraction;
  // The comparison is for equality, so the request is made exactly once, on the fifth call with
  // the value used below. With "at least" it would be repeated on later calls, and a request left
  // over would stop the next write. It is made from inside the callback, while the download is
  // still running on the same handle.
  if (++cancel->calls == cancel->at) CHECK(brellix_interrupt(cancel->controller) == BRELLIX_OK);
}

static void test_interrupt(void) {
  brellix_controller* c = open_sim("sim:");
  brellix_calibration_result result = {-1, -1, -1};
  struct cancel_at cancel = {NULL, 0, 5};
  char calfile[1024], text[512];
  int32_t record[7];
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_interrupt(NULL));
  if (c == NULL) return;
  path_in(calfile, sizeof calfile, data_folder, "FT12345.dat");

  /* Stopped in the middle of the matrix: the controller is out of download mode and answers. */
  cancel.controller = c;
  EXPECT_STATUS(BRELLIX_E_INTERRUPTED, brellix_download(c, calfile, -1, BRELLIX_MATRIX_CHOOSE,
                                                        cancel_on_progress, &cancel, &result));
  // More calls than five are accepted, since progress may still be reported between the request
  // and the stop.
  CHECK(cancel.calls >= cancel.at);
  CHECK(brellix_last_error(c) == BRELLIX_E_INTERRUPTED);
  EXPECT_OK(brellix_last_error_text(c, BRELLIX_ERROR_DETAIL, text, sizeof text, NULL));
  CHECK(text[0] != '\0');
  // An ordinary reading directly after the stop shows that the controller takes commands again
  // without being reopened or restarted.
  EXPECT_OK(brellix_read_record(c, record));
  CHECK(record[0] == 0);

  /* Asked while nothing runs, it stops the next write before that sends anything; the one
   * after goes through. */
  EXPECT_OK(brellix_interrupt(c));
  // A request made while idle stays pending and is used up by one write. That is why the same
  // download, repeated unchanged, succeeds.
  EXPECT_STATUS(BRELLIX_E_INTERRUPTED,
                brellix_download(c, calfile, -1, BRELLIX_MATRIX_CHOOSE, NULL, NULL, &result));
  EXPECT_OK(brellix_download(c, calfile, -1, BRELLIX_MATRIX_CHOOSE, NULL, NULL, &result));
  CHECK(result.succeeded == 1 && result.verified == 1);
  brellix_controller_destroy(c);
}

/* An S-record file of `blocks` data records of 16 bytes from 4000 hex, and its end. */
static int write_microcode(const char* path, int blocks) {
  FILE* file = fopen(path, "w");
  int r, i;
  if (file == NULL) return 0;
  for (r = 0; r < blocks; ++r) {
    unsigned address = 0x4000u + 16u * (unsigned)r;
    // The sum starts with the record's length byte, 19: two address bytes, 16 data bytes and the
    // checksum. For the first record, 19 + 0x40 + 0x00 is 83 and the data bytes 0 to 15 add 120,
    // giving 203 or CB hex; its complement 34 ends the line.
    unsigned sum = 19u + (address >> 8) + (address & 0xFFu);
    fprintf(file, "S113%04X", address);
    for (i = 0; i < 16; ++i) {
      // The data counts on from one record to the next and wraps after 255. With the 8 blocks used
      // below it runs from 0 to 127, so no two records are alike.
      unsigned byte = (unsigned)(r * 16 + i) & 0xFFu;
      sum += byte;
      fprintf(file, "%02X", byte);
    }
    fprintf(file, "%02X\n", ~sum & 0xFFu);
  }
  fprintf(file, "S9030000FC\n");
  // Output is buffered, so a full disk may show only when the file is closed; the result of fclose
  // is therefore part of the answer.
  return fclose(file) == 0;
}

struct questions {
  int asked;
  int32_t answer;
};

static int32_t on_message(void* user, const char* text, const char* title, int32_t buttons) {
  struct questions* q = (struct questions*)user;
  (void)text;
  (void)title;
  // Messages that offer no choice are acknowledged without being counted, so the counter stands
  // for real questions alone.
  if (buttons != BRELLIX_BUTTONS_YES_NO) return BRELLIX_ANSWER_OK;
  ++q->asked;
  return q->answer;
}

static void test_flash(void) {
  brellix_controller* c = open_sim("sim:");
  brellix_flash_result result;
  struct questions q = {0, BRELLIX_ANSWER_YES};
  struct progress_seen seen = {0, 0.0, 0, 0};
  char microcode[1024], text[512];
  if (c == NULL) return;
  path_in(microcode, sizeof microcode, work_folder, "code.mot");
  // Eight records of 16 bytes cover 128 bytes, from 4000 to 407F hex.
  CHECK(write_microcode(microcode, 8));

  /* Declined by the standing answer (No): nothing is written. */
  EXPECT_OK(brellix_flash(c, microcode, NULL, NULL, &result));
  CHECK(result.confirmed == 0 && result.blocks_written == 0);

  /* Answered Yes by the host's callback. */
  EXPECT_OK(brellix_set_message_callback(c, on_message, &q));
  EXPECT_OK(brellix_flash(c, microcode, on_progress, &seen, &result));
  // Exactly one question is expected for the whole write. The struct q lives on this stack, and
  // the controller holding the pointer is destroyed before the function returns.
  CHECK(q.asked == 1);
  CHECK(result.confirmed == 1 && result.completed == 1 && result.succeeded == 1);
  CHECK(result.blocks_written == 2 && result.read_back_differed == 0);
  CHECK(seen.calls > 0 && seen.outside == 0);
  EXPECT_OK(brellix_result_text(c, BRELLIX_RESULT_BLOCKS_WRITTEN, text, sizeof text, NULL));
  // The text lists the same two blocks that blocks_written counts, separated by a comma.
  EXPECT_TEXT("0500,0400", text);
  EXPECT_OK(brellix_result_text(c, BRELLIX_RESULT_UPLOAD_LOG, text, sizeof text, NULL));
  EXPECT_CONTAINS("uploadLog.txt", text);

  brellix_controller_destroy(c);

  /* The standing answer Yes does the same without a callback. */
  c = open_sim("sim:");
  if (c == NULL) return;
  EXPECT_OK(brellix_set_message_callback(c, on_message, &q));
  // Passing NULL takes the callback away again, so the flash below depends on the standing answer
  // and not on q.
  EXPECT_OK(brellix_set_message_callback(c, NULL, NULL));
  EXPECT_OK(brellix_set_answer_yes(c, 1));
  EXPECT_OK(brellix_set_repair_file(c, NULL));
  EXPECT_OK(brellix_flash(c, microcode, NULL, NULL, &result));
  CHECK(result.confirmed == 1 && result.succeeded == 1);
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_flash(c, microcode, NULL, NULL, NULL));
  brellix_controller_destroy(c);
}

static void test_calibration_files(void) {
  // The second object takes part only after the save. It never held the original values, so
  // whatever it returns must have come from the saved file.
  brellix_calfile *file = NULL, *again = NULL;
  char path[1024], saved[1024], text[512], small[4];
  double value = 0, matrix[48], read_back[48];
  size_t needed = 0;
  int i;
  path_in(path, sizeof path, data_folder, "FT12345.dat");
  path_in(saved, sizeof saved, work_folder, "saved.dat");

  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT, brellix_calfile_create(NULL));
  EXPECT_OK(brellix_calfile_create(&file));
  EXPECT_OK(brellix_calfile_create(&again));
  if (file == NULL || again == NULL) return;
  CHECK(brellix_calfile_last_error(file) == 0);

  EXPECT_OK(brellix_calfile_load(file, path));
  EXPECT_OK(brellix_calfile_get_number(file, "CountsPerForce", &value));
  EXPECT_NEAR(40.0, value, 1e-9);
  EXPECT_OK(brellix_calfile_get_number(file, "NumGages", &value));
  EXPECT_NEAR(6.0, value, 0);
  EXPECT_OK(brellix_calfile_get_text(file, "SerialNumber", text, sizeof text, &needed));
  EXPECT_TEXT("FT12345", text);
  EXPECT_STATUS(BRELLIX_E_BUFFER_TOO_SMALL,
                brellix_calfile_get_text(file, "SerialNumber", small, sizeof small, &needed));
  // "FT12345" needs 7 characters and a terminator, so 8; the 4-byte buffer keeps "FT1".
  CHECK(needed == 8);
  EXPECT_TEXT("FT1", small);
  CHECK(brellix_calfile_last_error(file) == BRELLIX_E_BUFFER_TOO_SMALL);
  EXPECT_OK(brellix_calfile_get_indexed(file, "UnbiasedVector", 2, &value));
  EXPECT_NEAR(310.0, value, 0);
  EXPECT_OK(brellix_calfile_get_matrix(file, matrix));
  EXPECT_NEAR(1.624, matrix[0], 1e-9);
  // The matrix is stored row by row with 8 columns, so this is row 5, column 1, counted from 0. By
  // the same rule, the entry 9 changed below is row 1, column 1.
  EXPECT_NEAR(-0.129, matrix[5 * 8 + 1], 1e-9);

  /* Changed values survive a save and a load. */
  EXPECT_OK(brellix_calfile_set_text(file, "SerialNumber", "FT54321"));
  EXPECT_OK(brellix_calfile_set_number(file, "ToolFrame", 2));
  EXPECT_OK(brellix_calfile_set_number(file, "HWTempComp", 1));
  EXPECT_OK(brellix_calfile_set_indexed(file, "AxisRange", 5, 25.0));
  matrix[9] = 1.5;
  EXPECT_OK(brellix_calfile_set_matrix(file, matrix));
  EXPECT_OK(brellix_calfile_save(file, saved));
  EXPECT_OK(brellix_calfile_load(again, saved));
  EXPECT_OK(brellix_calfile_get_text(again, "SerialNumber", text, sizeof text, NULL));
  EXPECT_TEXT("FT54321", text);
  EXPECT_OK(brellix_calfile_get_number(again, "ToolFrame", &value));
  EXPECT_NEAR(2.0, value, 0);
  EXPECT_OK(brellix_calfile_get_indexed(again, "AxisRange", 5, &value));
  EXPECT_NEAR(25.0, value, 1e-9);
  EXPECT_OK(brellix_calfile_get_matrix(again, read_back));
  // The values pass through a file, so they are compared within 1e-6 and not for exact equality.
  for (i = 0; i < 48; ++i) EXPECT_NEAR(matrix[i], read_back[i], 1e-6);

  /* What the model cannot hold, and names it does not have. */
  EXPECT_STATUS(BRELLIX_E_TYPE_MISMATCH, brellix_calfile_set_number(file, "ToolFrame", 1.5));
  EXPECT_STATUS(BRELLIX_E_OVERFLOW, brellix_calfile_set_number(file, "NumGages", 70000));
  EXPECT_STATUS(BRELLIX_E_TYPE_MISMATCH, brellix_calfile_set_number(file, "HWTempComp", 2));
  // AxisRange has six entries numbered from 0, so 5 was accepted above and 6 is the first one
  // beyond the end.
  EXPECT_STATUS(BRELLIX_E_SUBSCRIPT_OUT_OF_RANGE,
                brellix_calfile_get_indexed(file, "AxisRange", 6, &value));
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT,
                brellix_calfile_get_number(file, "CountsPerGram", &value));
  EXPECT_OK(brellix_calfile_last_error_text(file, BRELLIX_ERROR_DETAIL, text, sizeof text, NULL));
  EXPECT_CONTAINS("CountsPerGram", text);
  // The name exists but belongs to a number, so asking for it as text is refused like an unknown
  // name.
  EXPECT_STATUS(BRELLIX_E_INVALID_ARGUMENT,
                brellix_calfile_get_text(file, "CountsPerForce", text, sizeof text, NULL));
  EXPECT_STATUS(BRELLIX_E_FILE_NOT_FOUND, brellix_calfile_load(again, "no-such-file.dat"));
  brellix_calfile_destroy(file);
  brellix_calfile_destroy(again);
  brellix_calfile_destroy(NULL);
}

/* Two controllers on two threads at once, each with failures of its own: each thread and each
 * handle keeps its own last error. A worker notes what it found; the main thread checks it. */
struct worker {
  const char* command;     /* refused, each worker's in its own way */
  brellix_status expected; /* with this status */
  int records_right;       /* how many of its streamed records were the power-on record */
  // Written by the worker alone and read by the main thread after the join, so they need no lock.
  brellix_status refused, handle_error, thread_error;
};

// Uses no checking macro, because fail changes a counter shared between threads. A step that fails
// ends the work early instead, which leaves records_right short of its total, and the main thread
// reports that.
static void* work(void* argument) {
  struct worker* w = (struct worker*)argument;
  brellix_controller* c = NULL;
  int32_t records[7 * 50];
  char reply[64];
  size_t read = 0;
  int round, i;
  if (brellix_controller_create(BRELLIX_VIRTUAL_CLOCK, &c) != BRELLIX_OK) return NULL;
  if (brellix_open(c, "sim:", NULL) == BRELLIX_OK) {
    for (round = 0; round < 4; ++round) {
      // The refusal comes before the stream calls of each round, which all succeed. The error read
      // at the end is still this one, because success does not clear it.
      w->refused = brellix_send_command(c, w->command, 0.0, reply, sizeof reply, NULL);
      if (brellix_stream_start(c) != BRELLIX_OK) break;
      if (brellix_stream_read(c, records, 50, &read) != BRELLIX_OK) break;
      if (brellix_stream_stop(c) != BRELLIX_OK) break;
      // Each comparison adds 1 or 0, so four rounds of 50 records come to 200 when every one is
      // right.
      for (i = 0; i < 50; ++i) w->records_right += records[7 * i + 3] == kPowerOnRecord[3];
    }
    w->handle_error = brellix_last_error(c);
    // The thread's error belongs to this thread, so it has to be picked up here; the main thread
    // would read its own instead. The handle's error must likewise be taken before the handle is
    // destroyed.
    w->thread_error = brellix_thread_last_error();
  }
  brellix_controller_destroy(c);
  return NULL;
}

static void test_two_threads(void) {
  // The two workers provoke different errors on purpose: if the last error were shared, one of
  // them would find the other's status.
  struct worker workers[2] = {{"QS", BRELLIX_E_COMMAND_NOT_ALLOWED, 0, 0, 0, 0},
                              {"", BRELLIX_E_EMPTY_COMMAND, 0, 0, 0, 0}};
  pthread_t threads[2];
  int i, started[2];
  for (i = 0; i < 2; ++i) started[i] = pthread_create(&threads[i], NULL, work, &workers[i]) == 0;
  for (i = 0; i < 2; ++i) {
    CHECK(started[i]);
    // Only a thread that was created may be joined. Both joins come before any result is read and
    // before the workers array goes out of scope.
    if (started[i]) pthread_join(threads[i], NULL);
  }
  for (i = 0; i < 2; ++i) {
    CHECK(workers[i].records_right == 4 * 50);
    CHECK(workers[i].refused == workers[i].expected);
    CHECK(workers[i].handle_error == workers[i].expected);
    CHECK(workers[i].thread_error == workers[i].expected);
  }
}

/* A session on a real line, with the real clock. */
static void test_brellix_sim(const char* device) {
  brellix_controller* c = NULL;
  int32_t record[7], records[7 * 20];
  double values[6];
  size_t read = 0;
  char reply[256];
  int i;
  // The device is a separate process that keeps real time, so the virtual clock of the other
  // groups would not fit.
  EXPECT_OK(brellix_controller_create(BRELLIX_REAL_CLOCK, &c));
  if (c == NULL) return;
  EXPECT_OK(brellix_open(c, device, NULL));
  EXPECT_OK(brellix_read_record(c, record));
  // The readings are compared with the same table as the built-in simulator, so the device has to
  // run with that standing load.
  for (i = 0; i < 7; ++i) CHECK(record[i] == kPowerOnRecord[i]);
  EXPECT_OK(brellix_read_calibrated(c, values, NULL));
  EXPECT_NEAR(kLoad[2], values[2], 1e-9);
  EXPECT_OK(brellix_stream_start(c));
  EXPECT_OK(brellix_stream_read(c, records, 20, &read));
  EXPECT_OK(brellix_stream_stop(c));
  CHECK(read == 20);
  // This is the first axis of the last of the twenty records, index 134, so the stream is checked
  // to have stayed in step up to its end.
  CHECK(records[7 * 19 + 1] == kPowerOnRecord[1]);
  EXPECT_STATUS(BRELLIX_E_COMMAND_NOT_ALLOWED,
                brellix_send_command(c, "QS", 0.0, reply, sizeof reply, NULL));
  // An ordinary query after the stream shows that the line has gone back from streaming to
  // commands and replies.
  EXPECT_OK(brellix_send_command(c, "SF", 0.0, reply, sizeof reply, NULL));
  EXPECT_CONTAINS("100", reply);
  EXPECT_OK(brellix_close(c));
  brellix_controller_destroy(c);
}

int main(int argc, char** argv) {
  const char* device;
  if (argc < 3) {
    fprintf(stderr, "usage: %s DATA_FOLDER WORK_FOLDER [DEVICE]\n", argv[0]);
    return 2;
  }
  data_folder = argv[1];
  work_folder = argv[2];
  // The third argument wins, and the environment variable is used only without it. An empty string
  // from either counts as no device.
  device = argc > 3 ? argv[3] : getenv("BRELLIX_TEST_COM_PORT");

  test_the_library();
  test_text_into_buffers();
  test_lifecycle_and_commands();
  test_null_handles();
  test_records_bias_and_peaks();
  test_streams();
  test_settings();
  test_restart_and_frames();
  test_calibration_info();
  test_download_and_verify();
  test_interrupt();
  test_flash();
  test_calibration_files();
  test_two_threads();
  if (device != NULL && device[0] != '\0') test_brellix_sim(device);

  // Failures are judged before the missing device, so a failed run without a device ends with 1
  // and is not reported as skipped.
  if (failures != 0) {
    fprintf(stderr, "c_interface_test: FAILED (%d failed checks)\n", failures);
    return 1;
  }
  if (device == NULL || device[0] == '\0') {
    printf(
        "c_interface_test: passed with sim:; no brellix-sim device given, its session skipped\n");
    return 77;
  }
  printf("c_interface_test: passed, with sim: and brellix-sim on %s\n", device);
  return 0;
}
