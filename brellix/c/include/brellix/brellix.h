// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
/*
 * The C interface of Brellix: a six-axis force/torque sensor controller on a serial line, and
 * the calibration files of its transducers, for every language and compiler that can call C
 * functions in a shared library (C, C++ of any compiler, C# through P/Invoke, Python ctypes,
 * LabVIEW, MATLAB). The library is libbrellix-c.so.0 on Linux and brellix-c.dll on Windows.
 *
 * Handles. A brellix_controller is one controller on one port; a brellix_calfile one
 * calibration file in memory. Both are opaque: they are made by their _create function, used
 * only through pointers and ended by their _destroy function.
 *
 * Status. Every function that can fail returns a brellix_status: 0 (BRELLIX_OK) when it did
 * what it says, else the number of the error, the same number the C++ library and the brellix
 * command report (BRELLIX_E_... below; a controller's own error code c is BRELLIX_E_CONTROLLER(c)).
 * A failure leaves the function's outputs as they were, except where a function says otherwise.
 * The last failure is kept with its number, description and detail on the handle it happened
 * on, and for the calling thread whatever the handle: brellix_last_error and
 * brellix_thread_last_error read them. A success does not clear them, and reading them changes
 * nothing.
 *
 * Text. Text is one byte per character (ISO 8859-1 for what the controller and calibration files
 * hold). Text comes out into a buffer of the caller's: `size` is its size in bytes, and `needed`
 * (which may be NULL) receives the size the whole text needs, its terminating NUL included. A
 * buffer that is too small receives as much of the text as fits, terminated, and the function
 * returns BRELLIX_E_BUFFER_TOO_SMALL; a controller's reply is not asked for again, since
 * brellix_last_text copies the whole text of the handle's last text function once more. A NULL
 * buffer (with any size) asks for no copy: the function succeeds and only reports `needed`.
 * Replies and port input may hold NUL bytes: their length is needed - 1.
 *
 * Pointers. No function keeps a pointer it was given once it has returned, except the callback
 * and user pointers of brellix_set_message_callback, which the controller keeps until they are
 * replaced or it is destroyed. No C++ exception ever leaves a function of this interface.
 *
 * Threads. A handle is used by one thread at a time: calls on one handle from two threads at
 * once must be put in order by the caller, except brellix_interrupt. Different handles may be
 * used in parallel on different threads. Callbacks (progress, messages) run on the thread that
 * made the call, before that call returns. The library-wide settings (brellix_set_unlock_code,
 * brellix_set_upload_log_folder) are best made before any controller is used.
 *
 * Waiting. Every call that talks to the controller waits on the port, bounded by the port's
 * time-out (brellix_set_timeout); nothing spins.
 *
 * Ports. brellix_open takes a serial device ("/dev/ttyUSB0", "COM3"), "tcp://host:port" (a
 * serial device server speaking raw TCP) and "sim:OPTIONS", a simulated controller inside this
 * library ("sim:", "sim:firmware=5.20,loaded"), which needs no hardware. A controller made with
 * BRELLIX_VIRTUAL_CLOCK keeps the protocol's pauses on a clock that moves only when it waits: a
 * session with "sim:" then runs at once (on a real line it would give up on every reply).
 */
#ifndef BRELLIX_BRELLIX_H
#define BRELLIX_BRELLIX_H

#include <stddef.h>
#include <stdint.h>

/* The version of these declarations; brellix_version() tells that of the library that runs. */
#define BRELLIX_VERSION_MAJOR 0
#define BRELLIX_VERSION_MINOR 1
#define BRELLIX_VERSION_PATCH 0
#define BRELLIX_VERSION_TEXT "0.1.0"
/* major * 10000 + minor * 100 + patch */
#define BRELLIX_VERSION_NUMBER \
  (BRELLIX_VERSION_MAJOR * 10000 + BRELLIX_VERSION_MINOR * 100 + BRELLIX_VERSION_PATCH)

#if defined(_WIN32)
#if defined(BRELLIX_C_BUILDING)
#define BRELLIX_C_API __declspec(dllexport)
#else
#define BRELLIX_C_API __declspec(dllimport)
#endif
#else
#define BRELLIX_C_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status and error numbers ---- */

typedef uint32_t brellix_status;

#define BRELLIX_OK 0u
/* The platform's run-time errors, with their usual numbers. */
#define BRELLIX_E_INVALID_ARGUMENT 5u /* also a NULL handle or output, a name not known */
#define BRELLIX_E_OVERFLOW 6u
#define BRELLIX_E_OUT_OF_MEMORY 7u
#define BRELLIX_E_SUBSCRIPT_OUT_OF_RANGE 9u
#define BRELLIX_E_DIVISION_BY_ZERO 11u
#define BRELLIX_E_TYPE_MISMATCH 13u
#define BRELLIX_E_INTERNAL 51u
#define BRELLIX_E_FILE_NOT_FOUND 53u
#define BRELLIX_E_DEVICE_IO 57u
#define BRELLIX_E_DISK_FULL 61u
#define BRELLIX_E_INPUT_PAST_END_OF_FILE 62u
#define BRELLIX_E_PATH_FILE_ACCESS 75u
#define BRELLIX_E_PATH_NOT_FOUND 76u
#define BRELLIX_E_CANNOT_CREATE_OBJECT 429u
/* A microcode file that is not a sound S-record file. */
#define BRELLIX_E_MICROCODE_FILE_CHECKSUM 1u
/* The controller's and the library's own: 0x80040000 + n. */
#define BRELLIX_E_OPEN_FAILED 0x800409A6u           /* 2470 */
#define BRELLIX_E_OPEN_IN_USE 0x800409A7u           /* 2471 */
#define BRELLIX_E_COMMAND_NOT_ALLOWED 0x800409A9u   /* 2473: "QS" or Ctrl-T as a command */
#define BRELLIX_E_EMPTY_COMMAND 0x800409AAu         /* 2474 */
#define BRELLIX_E_INVALID_VALUE 0x800409ACu         /* 2476 */
#define BRELLIX_E_NOT_RESPONDING 0x800409ADu        /* 2477 */
#define BRELLIX_E_NO_PORT_OPEN 0x800409AEu          /* 2478 */
#define BRELLIX_E_CHECKSUM_FAILED 0x800409AFu       /* 2479 */
#define BRELLIX_E_STREAMING_NOT_STARTED 0x800409B0u /* 2480 */
#define BRELLIX_E_CALIBRATION_INFO 0x800409B1u      /* 2481 */
#define BRELLIX_E_MICROCODE_CORRUPT 0x800409B2u     /* 2482 */
#define BRELLIX_E_NO_16BIT_DOWNLOADS 0x800409B3u    /* 2483 */
#define BRELLIX_E_NVRAM_CORRUPTED 0x800409B4u       /* 2484 */
#define BRELLIX_E_RECORD_SHAPE 0x800409B5u          /* 2485 */
#define BRELLIX_E_CALFILE_NOT_ACCEPTED 0x800409B6u  /* 2486 */
#define BRELLIX_E_FW_COMMAND_FAILED 0x800409B7u     /* 2487 */
#define BRELLIX_E_MICROCODE_SILENT 0x800409B8u      /* 2488 */
#define BRELLIX_E_UPLOAD_LOG_FAILED 0x800409B9u     /* 2489 */
#define BRELLIX_E_CALINFO_NOT_STORED 0x800409BAu    /* 2490 */
#define BRELLIX_E_DEVICE_GONE 0x800409BBu           /* 2491 */
#define BRELLIX_E_INTERRUPTED 0x800409BCu           /* 2492: stopped by brellix_interrupt */
/* Of this interface only: a text did not fit the caller's buffer (see Text above). */
#define BRELLIX_E_BUFFER_TOO_SMALL 0x80040A8Cu /* 2700 */
/* A controller's own error code c (a refused command, a monitor report). */
#define BRELLIX_E_CONTROLLER(c) (0x800409A6u + (uint32_t)(c))

/* Which text of an error: the fixed description of its number, the detail that says more
   (the port, the file, the system's reason; often empty), or the message a host shows, the two
   together. */
#define BRELLIX_ERROR_DESCRIPTION 0
#define BRELLIX_ERROR_DETAIL 1
#define BRELLIX_ERROR_MESSAGE 2

/* ---- The library ---- */

/* BRELLIX_VERSION_NUMBER of the library that runs, and its version as text ("0.1.0"; a string
   of the library's own, never to be freed). */
BRELLIX_C_API uint32_t brellix_version(void);
BRELLIX_C_API const char* brellix_version_text(void);

/* The last failure of any function on the calling thread: its number (0 when none has failed
   on it yet), and one of its texts. */
BRELLIX_C_API uint32_t brellix_thread_last_error(void);
BRELLIX_C_API brellix_status brellix_thread_last_error_text(int which, char* buffer, size_t size,
                                                            size_t* needed);

/* The code that unlocks the controller's protected commands, for every controller of the
   process ("KVM3158926" until changed); one that is not ten characters is refused. */
BRELLIX_C_API brellix_status brellix_set_unlock_code(const char* code);
/* The folder microcode updates write their upload log into, for every controller of the
   process; NULL or "" is the folder of the library. */
BRELLIX_C_API brellix_status brellix_set_upload_log_folder(const char* folder);

/* ---- Controller: create, open, close ---- */

typedef struct brellix_controller brellix_controller;

/* Flags of brellix_controller_create. */
#define BRELLIX_REAL_CLOCK 0u
#define BRELLIX_VIRTUAL_CLOCK 1u

/* A new controller object with no port open; *controller is NULL after a failure. */
BRELLIX_C_API brellix_status brellix_controller_create(uint32_t flags,
                                                       brellix_controller** controller);
/* Closes the port and frees the object; NULL does nothing. */
BRELLIX_C_API void brellix_controller_destroy(brellix_controller* controller);

/* The last failure on this controller: its number (0 when none yet; BRELLIX_E_INVALID_ARGUMENT
   for a NULL controller) and one of its texts. */
BRELLIX_C_API uint32_t brellix_last_error(const brellix_controller* controller);
BRELLIX_C_API brellix_status brellix_last_error_text(const brellix_controller* controller,
                                                     int which, char* buffer, size_t size,
                                                     size_t* needed);
/* The whole text of the last function of this controller that gave out text (a reply, a
   setting, the restart's output), again. */
BRELLIX_C_API brellix_status brellix_last_text(const brellix_controller* controller, char* buffer,
                                               size_t size, size_t* needed);

/* Opens a port ("/dev/ttyUSB0", "COM3", "tcp://host:4001", "sim:"). `options` is the line's
   "baud,parity,data,stop" ("9600,n,8,1"; NULL or "" for that default). While reset-on-open is
   on (it is at first) the controller is restarted, which tells its firmware generation and
   record format. */
BRELLIX_C_API brellix_status brellix_open(brellix_controller* controller, const char* port,
                                          const char* options);
BRELLIX_C_API brellix_status brellix_close(brellix_controller* controller);
BRELLIX_C_API brellix_status brellix_is_open(const brellix_controller* controller, int32_t* open);
/* The port's read time-out in seconds (0: the default of 0.35 s). */
BRELLIX_C_API brellix_status brellix_get_timeout(const brellix_controller* controller,
                                                 double* seconds);
BRELLIX_C_API brellix_status brellix_set_timeout(brellix_controller* controller, double seconds);
/* Whether brellix_open restarts the controller (1, at first). */
BRELLIX_C_API brellix_status brellix_get_reset_on_open(const brellix_controller* controller,
                                                       int32_t* reset);
BRELLIX_C_API brellix_status brellix_set_reset_on_open(brellix_controller* controller,
                                                       int32_t reset);
/* Whether a restart repairs corrupted memory or microcode (1, at first). */
BRELLIX_C_API brellix_status brellix_get_restore_memory(const brellix_controller* controller,
                                                        int32_t* restore);
BRELLIX_C_API brellix_status brellix_set_restore_memory(brellix_controller* controller,
                                                        int32_t restore);

/* ---- Questions the library asks ---- */

/* A restart that finds corrupted memory, and a microcode update, ask questions. Without a
   message callback they are answered by the controller's answers: Yes/No questions with
   `answer_yes` (0 at first: No, which declines a microcode update), open-file dialogs with
   the repair file (none at first), and each message is printed to standard error. */
BRELLIX_C_API brellix_status brellix_set_answer_yes(brellix_controller* controller,
                                                    int32_t answer_yes);
/* The calibration or microcode file a repair is given; NULL for none. */
BRELLIX_C_API brellix_status brellix_set_repair_file(brellix_controller* controller,
                                                     const char* path);

#define BRELLIX_BUTTONS_OK 0
#define BRELLIX_BUTTONS_YES_NO 1
#define BRELLIX_ANSWER_OK 0
#define BRELLIX_ANSWER_YES 1
#define BRELLIX_ANSWER_NO 2
/* A message box: its text and title (valid during the call only), its buttons; returns the
   answer (BRELLIX_ANSWER_...). Runs on the calling thread of the function that asks. */
typedef int32_t (*brellix_message_fn)(void* user, const char* text, const char* title,
                                      int32_t buttons);
/* Shows the library's messages through `callback` instead (NULL: back to the answers above).
   The controller keeps both pointers until they are replaced or it is destroyed. */
BRELLIX_C_API brellix_status brellix_set_message_callback(brellix_controller* controller,
                                                          brellix_message_fn callback, void* user);

/* ---- Commands ---- */

/* Sends one command line ("SA?") and gives every character received after it. A timeout
   above 0 is the read time-out in seconds of this call only. "QS" and Ctrl-T are refused
   (BRELLIX_E_COMMAND_NOT_ALLOWED): they have their functions below. */
BRELLIX_C_API brellix_status brellix_send_command(brellix_controller* controller,
                                                  const char* command, double timeout, char* reply,
                                                  size_t size, size_t* needed);
/* Drops what waits on the line, in both directions. */
BRELLIX_C_API brellix_status brellix_purge(brellix_controller* controller);
/* Whatever has arrived on the port and not been read. */
BRELLIX_C_API brellix_status brellix_read_from_port(brellix_controller* controller, char* buffer,
                                                    size_t size, size_t* needed);

/* ---- Records ---- */

/* Reads one data record: record[0] is the status code, record[1..6] FX, FY, FZ, TX, TY, TZ in
   counts. A record whose shape is not that of the data format fails (BRELLIX_E_RECORD_SHAPE):
   it is never given out as values. */
BRELLIX_C_API brellix_status brellix_read_record(brellix_controller* controller, int32_t record[7]);
/* Reads one data record in the active tool frame's calibrated units: FX, FY, FZ in force units
   and TX, TY, TZ in torque units (brellix_calibration_text), NaN for an axis that is not enabled;
   status_code (may be NULL) receives its status code. Needs the calibration information, so a
   controller that was not restarted since the port opened fails. */
BRELLIX_C_API brellix_status brellix_read_calibrated(brellix_controller* controller,
                                                     double values[6], int32_t* status_code);

/* Bias: the present load becomes zero; unbias: back to the raw values. */
BRELLIX_C_API brellix_status brellix_bias(brellix_controller* controller);
BRELLIX_C_API brellix_status brellix_unbias(brellix_controller* controller);
BRELLIX_C_API brellix_status brellix_delete_all_biases(brellix_controller* controller);

/* The peaks collected since they were cleared (collect-peaks on): the minima and the maxima of
   FX..TZ in counts. */
BRELLIX_C_API brellix_status brellix_read_peaks(brellix_controller* controller, int32_t minima[6],
                                                int32_t maxima[6]);
BRELLIX_C_API brellix_status brellix_clear_peaks(brellix_controller* controller);

/* ---- Streams ---- */

BRELLIX_C_API brellix_status brellix_stream_start(brellix_controller* controller);
/* Reads the next `count` records of the stream into records[0 .. 7*count-1], seven values a
   record as brellix_read_record gives them. It returns when all have come, or at the first
   failure: `read` (may be NULL) receives how many were stored either way. */
BRELLIX_C_API brellix_status brellix_stream_read(brellix_controller* controller, int32_t* records,
                                                 size_t count, size_t* read);
/* The same in calibrated units: values[0 .. 6*count-1], six a record as brellix_read_calibrated
   gives them, and each record's status code into status_codes[0 .. count-1] (may be NULL). */
BRELLIX_C_API brellix_status brellix_stream_read_calibrated(brellix_controller* controller,
                                                            double* values, int32_t* status_codes,
                                                            size_t count, size_t* read);
BRELLIX_C_API brellix_status brellix_stream_stop(brellix_controller* controller);

/* ---- Settings ---- */

/* Every setting by the name the brellix command's get and set take ("sample-frequency",
   "data-mode", "axes", ...), with the same values, as text. The index runs from 0 to
   brellix_setting_count() - 1. */
#define BRELLIX_SETTING_NAME 0
#define BRELLIX_SETTING_VALUES 1 /* what set takes: "on|off", "number (0 is off)" */
#define BRELLIX_SETTING_HELP 2
BRELLIX_C_API size_t brellix_setting_count(void);
BRELLIX_C_API brellix_status brellix_setting_info(size_t index, int which, char* buffer,
                                                  size_t size, size_t* needed);
BRELLIX_C_API brellix_status brellix_get_setting(brellix_controller* controller, const char* name,
                                                 char* value, size_t size, size_t* needed);
/* A value the setting cannot take is refused before anything is sent
   (BRELLIX_E_INVALID_ARGUMENT, the detail says what it takes). */
BRELLIX_C_API brellix_status brellix_set_setting(brellix_controller* controller, const char* name,
                                                 const char* value);

/* The common settings, typed. Switches are 0 or 1. */
#define BRELLIX_DATA_MODE_ASCII 0
#define BRELLIX_DATA_MODE_BINARY 1
#define BRELLIX_DATA_TYPE_HEX 0     /* "H" */
#define BRELLIX_DATA_TYPE_DECIMAL 1 /* "D" */
#define BRELLIX_DATA_TYPE_ENABLED 2 /* "R": the enabled axes only */
BRELLIX_C_API brellix_status brellix_get_data_mode(const brellix_controller* controller,
                                                   int16_t* mode);
BRELLIX_C_API brellix_status brellix_set_data_mode(brellix_controller* controller, int16_t mode);
BRELLIX_C_API brellix_status brellix_get_data_type(const brellix_controller* controller,
                                                   int16_t* type);
BRELLIX_C_API brellix_status brellix_set_data_type(brellix_controller* controller, int16_t type);
BRELLIX_C_API brellix_status brellix_get_checksum(const brellix_controller* controller,
                                                  int32_t* on);
BRELLIX_C_API brellix_status brellix_set_checksum(brellix_controller* controller, int32_t on);
BRELLIX_C_API brellix_status brellix_get_line_feeds(brellix_controller* controller, int32_t* on);
BRELLIX_C_API brellix_status brellix_set_line_feeds(brellix_controller* controller, int32_t on);
BRELLIX_C_API brellix_status brellix_get_sample_frequency(brellix_controller* controller,
                                                          int16_t* frequency);
BRELLIX_C_API brellix_status brellix_set_sample_frequency(brellix_controller* controller,
                                                          int16_t frequency);
BRELLIX_C_API brellix_status brellix_get_averaging(brellix_controller* controller,
                                                   int16_t* averaging);
BRELLIX_C_API brellix_status brellix_set_averaging(brellix_controller* controller,
                                                   int16_t averaging);
BRELLIX_C_API brellix_status brellix_get_temp_comp(brellix_controller* controller, int32_t* on);
BRELLIX_C_API brellix_status brellix_set_temp_comp(brellix_controller* controller, int32_t on);
BRELLIX_C_API brellix_status brellix_get_monitoring(brellix_controller* controller, int32_t* on);
BRELLIX_C_API brellix_status brellix_set_monitoring(brellix_controller* controller, int32_t on);
BRELLIX_C_API brellix_status brellix_get_collect_peaks(brellix_controller* controller, int32_t* on);
BRELLIX_C_API brellix_status brellix_set_collect_peaks(brellix_controller* controller, int32_t on);
/* Enables the axes named in the text ("FX FY FZ", "FX,FY,FZ,TX,TY,TZ,FR,TR"); the rest go off. */
BRELLIX_C_API brellix_status brellix_enable_axes(brellix_controller* controller, const char* axes);
BRELLIX_C_API brellix_status brellix_is_axis_enabled(const brellix_controller* controller,
                                                     const char* axis, int32_t* enabled);

/* ---- Versions and restart ---- */

/* The firmware version the last restart's banner gave (0 before one). */
BRELLIX_C_API brellix_status brellix_firmware_version(const brellix_controller* controller,
                                                      double* version);
/* What the restart's banner told of the record fields and matrices: 1 for a controller loaded
   with a 16-bit matrix (its banner says "Loaded:"; wide record fields), else 0. */
BRELLIX_C_API brellix_status brellix_controller_generation(const brellix_controller* controller,
                                                           int16_t* generation);
BRELLIX_C_API brellix_status brellix_supports_16bit_matrix(const brellix_controller* controller,
                                                           int32_t* supported);
/* Restarts the controller and brings the object into line with it; gives the banner and the
   start-up output. Corrupted memory or microcode is repaired on the way while restore-memory is
   on, with the answers above. */
BRELLIX_C_API brellix_status brellix_reset(brellix_controller* controller, char* output,
                                           size_t size, size_t* needed);

/* ---- Tool frames ---- */

BRELLIX_C_API brellix_status brellix_get_active_frame(brellix_controller* controller,
                                                      int16_t* frame);
/* Selects a tool frame and reads its calibration information. */
BRELLIX_C_API brellix_status brellix_select_frame(brellix_controller* controller, int16_t frame);
BRELLIX_C_API brellix_status brellix_frame_name(brellix_controller* controller, char* name,
                                                size_t size, size_t* needed);
/* The active frame's transform: translations X, Y, Z in the calibration's distance unit, then
   rotations X, Y, Z in degrees. */
BRELLIX_C_API brellix_status brellix_frame_transform(brellix_controller* controller,
                                                     double transform[6]);
/* Creates tool frame `index` named `name` with a transform in those units, copies the active
   frame's calibration information to it and saves the run-time memory. */
BRELLIX_C_API brellix_status brellix_create_frame(brellix_controller* controller, int16_t index,
                                                  const char* name, const double transform[6]);
BRELLIX_C_API brellix_status brellix_delete_frame(brellix_controller* controller, int16_t index);
BRELLIX_C_API brellix_status brellix_store_run_memory(brellix_controller* controller);
BRELLIX_C_API brellix_status brellix_load_permanent_memory(brellix_controller* controller);

/* ---- Calibration information of the active tool frame ---- */

typedef struct brellix_calibration_info {
  double counts_per_force;  /* counts per force unit */
  double counts_per_torque; /* counts per torque unit */
  int32_t max_force;        /* in force units */
  int32_t max_torque;       /* in torque units */
} brellix_calibration_info;

BRELLIX_C_API brellix_status brellix_read_calibration_info(brellix_controller* controller,
                                                           brellix_calibration_info* info);
#define BRELLIX_INFO_SERIAL_NUMBER 0
#define BRELLIX_INFO_FORCE_UNITS 1
#define BRELLIX_INFO_TORQUE_UNITS 2
#define BRELLIX_INFO_DISTANCE_UNITS 3
BRELLIX_C_API brellix_status brellix_calibration_text(brellix_controller* controller, int which,
                                                      char* text, size_t size, size_t* needed);
/* The calibration matrix the controller holds, row by row: matrix[row * 8 + gauge] for the rows
   FX..TZ and the gauges 0..7. */
BRELLIX_C_API brellix_status brellix_calibration_matrix(brellix_controller* controller,
                                                        double matrix[48]);
BRELLIX_C_API brellix_status brellix_thermistor(brellix_controller* controller, int16_t* value);
/* Stores calibration information for the active tool frame: that of a calibration file, or
   the values given. */
BRELLIX_C_API brellix_status brellix_store_calibration_from_file(brellix_controller* controller,
                                                                 const char* path);
BRELLIX_C_API brellix_status brellix_store_calibration_info(
    brellix_controller* controller, const char* force_unit, const char* distance_unit,
    double counts_per_force, double counts_per_torque, const char* serial_number);

/* ---- Calibration download and verification, microcode update ---- */

/* Progress of a long transfer: the step it is at ("Downloading Matrix"; the transfer's name,
   "Verification Progress", where a step has none), valid during the call only, and how much of
   the step's bar is done, 0 to 1. Runs on the calling thread, inside the transfer. */
typedef void (*brellix_progress_fn)(void* user, const char* label, double fraction);

/* What a download or a verification came to. The function's status only tells whether it could
   run: a transfer that failed or values that differ show here, so `result` may not be NULL. */
typedef struct brellix_calibration_result {
  int32_t transfer_failed; /* a byte came back wrong, or the controller fell silent */
  int32_t verified;        /* every value compared matched the file */
  int32_t succeeded;       /* the transfer went through and the controller holds the file */
} brellix_calibration_result;

#define BRELLIX_MATRIX_CHOOSE 0 /* 16 bits when the controller and the file allow it */
#define BRELLIX_MATRIX_12BIT 12
#define BRELLIX_MATRIX_16BIT 16
/* Downloads a calibration file into tool frame `tool_frame` (-1: the frame the file names),
   stores its calibration information, restarts the controller and verifies the result. A file
   the controller cannot take is refused before anything is sent. `progress` may be NULL. */
BRELLIX_C_API brellix_status brellix_download(brellix_controller* controller, const char* path,
                                              int16_t tool_frame, int32_t matrix_bits,
                                              brellix_progress_fn progress, void* user,
                                              brellix_calibration_result* result);
/* Compares what the controller holds with a calibration file. */
BRELLIX_C_API brellix_status brellix_verify(brellix_controller* controller, const char* path,
                                            brellix_progress_fn progress, void* user,
                                            brellix_calibration_result* result);

/* What a microcode update did; `result` may not be NULL. */
typedef struct brellix_flash_result {
  int32_t confirmed;          /* the warning was answered Yes */
  int32_t completed;          /* every block was written, and the log closed */
  int32_t succeeded;          /* every block written and read back equal */
  int32_t blocks_written;     /* how many blocks were written */
  int32_t echo_mismatches;    /* blocks that had their one tolerated wrong echo */
  int32_t read_back_differed; /* blocks whose read-back did not hold their data */
} brellix_flash_result;

/* Replaces the controller's microcode with an S-record file, after a warning that must be
   answered Yes (brellix_set_answer_yes or the message callback), and writes the upload log. */
BRELLIX_C_API brellix_status brellix_flash(brellix_controller* controller, const char* path,
                                           brellix_progress_fn progress, void* user,
                                           brellix_flash_result* result);

/* Asks the long write running on `controller` (a download, a verification, a microcode update, a
   store of calibration information), or the next one if none runs, to stop at its next point
   where the controller is left consistent: a download leaves the controller's download mode, an
   update ends after the block being written with its upload log in place. That write then
   returns BRELLIX_E_INTERRUPTED, whose detail says what the controller holds and what brings it
   back. The one function that may be called while another thread uses the handle (a Cancel
   button), from a progress callback or from a signal handler: it sends nothing, does not block
   and records no error on the handle. Returns BRELLIX_E_INVALID_ARGUMENT for NULL, else 0. */
BRELLIX_C_API brellix_status brellix_interrupt(brellix_controller* controller);

/* The texts of the last download, verification or microcode update of this controller. */
#define BRELLIX_RESULT_TRANSFER_LOG 0   /* what the controller sent from a failure on */
#define BRELLIX_RESULT_FIRST_MISMATCH 1 /* the message of the first check that failed */
#define BRELLIX_RESULT_UPLOAD_LOG 2     /* the upload log's path */
#define BRELLIX_RESULT_BLOCKS_WRITTEN 3 /* block codes split by commas, e.g. "5000,6000,4000" */
#define BRELLIX_RESULT_ECHO_MISMATCHES 4
#define BRELLIX_RESULT_READ_BACK_DIFFERED 5
BRELLIX_C_API brellix_status brellix_result_text(brellix_controller* controller, int which,
                                                 char* text, size_t size, size_t* needed);

/* ---- Calibration files ---- */

typedef struct brellix_calfile brellix_calfile;

BRELLIX_C_API brellix_status brellix_calfile_create(brellix_calfile** file);
BRELLIX_C_API void brellix_calfile_destroy(brellix_calfile* file);
BRELLIX_C_API uint32_t brellix_calfile_last_error(const brellix_calfile* file);
BRELLIX_C_API brellix_status brellix_calfile_last_error_text(const brellix_calfile* file, int which,
                                                             char* buffer, size_t size,
                                                             size_t* needed);

/* Reads a calibration file (.dat), replacing the values a file gives. */
BRELLIX_C_API brellix_status brellix_calfile_load(brellix_calfile* file, const char* path);
/* Writes the file; a failed save leaves an earlier file of that name as it was. */
BRELLIX_C_API brellix_status brellix_calfile_save(const brellix_calfile* file, const char* path);

/* The values by their names in the calibration file model. Numbers: "CountsPerForce",
   "CountsPerTorque", "MaxForce", "MaxTorque", "Distance", "SoftwareVersion", "Time",
   "ToolFrame", "NumGages", "ToolNumber", "DefaultResolution", "CalLow", "CalMid", "CalHigh",
   "CalFZLow", "CalFZHigh", "VerLow", "VerMid", "VerHigh", "VerFZLow", "VerFZHigh", "CountGain",
   "ThermistorValue", "GainSlope", "GainMultiplier", and the switches (0 or 1)
   "WriteADCCountGain", "WriteTempCompInfo", "HWTempComp". Texts: "PartType", "SerialNumber",
   "ForceUnits", "TorqueUnits", "DistanceUnits", "Description". Indexed numbers:
   "UnbiasedVector", "BiasVectorString", "BiasSlope", "BigRodLength", "SmallRodLength",
   "AxisRange". A whole-number value set to a number it cannot hold fails with
   BRELLIX_E_OVERFLOW or BRELLIX_E_TYPE_MISMATCH. */
BRELLIX_C_API brellix_status brellix_calfile_get_number(const brellix_calfile* file,
                                                        const char* name, double* value);
BRELLIX_C_API brellix_status brellix_calfile_set_number(brellix_calfile* file, const char* name,
                                                        double value);
BRELLIX_C_API brellix_status brellix_calfile_get_text(const brellix_calfile* file, const char* name,
                                                      char* text, size_t size, size_t* needed);
BRELLIX_C_API brellix_status brellix_calfile_set_text(brellix_calfile* file, const char* name,
                                                      const char* text);
BRELLIX_C_API brellix_status brellix_calfile_get_indexed(const brellix_calfile* file,
                                                         const char* name, int16_t index,
                                                         double* value);
BRELLIX_C_API brellix_status brellix_calfile_set_indexed(brellix_calfile* file, const char* name,
                                                         int16_t index, double value);
/* The calibration matrix, row by row: matrix[row * 8 + gauge], rows FX..TZ, gauges 0..7. */
BRELLIX_C_API brellix_status brellix_calfile_get_matrix(const brellix_calfile* file,
                                                        double matrix[48]);
BRELLIX_C_API brellix_status brellix_calfile_set_matrix(brellix_calfile* file,
                                                        const double matrix[48]);

#ifdef __cplusplus
}
#endif

#endif /* BRELLIX_BRELLIX_H */
