// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
/* The floors of the benchmarks: what the library does on the line, written as plain POSIX
 * loops with nothing of the library in them. Each figure of the library is measured beside one
 * of these, in the same run, on the same kind of pseudo-terminal and simulator. Every system
 * call the loops make is counted.
 *
 * A request has two floors. The bare one is the least a raw loop can do: write the request,
 * then one blocking read that the driver ends (VMIN 0, VTIME 1 s). The guarded one adds the
 * calls a trustworthy read must make: the driver's count of pending input before the request
 * (FIONREAD) and, for a record, the purge that ends it (tcflush). */
#ifndef BRELLIX_BENCH_RAW_LINE_H
#define BRELLIX_BENCH_RAW_LINE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RawLine {
  int fd;
  uint64_t systemCalls; /* read, write, poll and ioctl calls made on the line */
} RawLine;

/* Opens a terminal device raw (every byte unchanged, no echo, no flow control); 0 on success.
 * Its reads do not block: RawReadSome polls first. */
int RawOpen(RawLine* line, const char* device);
/* The same, with reads that block in the driver until something came or a second passed
 * (VMIN 0, VTIME 10): RawReadBlocking makes one call where RawReadSome makes two. */
int RawOpenBlocking(RawLine* line, const char* device);
void RawClose(RawLine* line);

/* Writes every byte; 0 on success. */
int RawWrite(RawLine* line, const void* bytes, size_t size);
/* Waits up to timeoutMs for input, then reads what there is, at most `capacity` bytes: the
 * count read, 0 when nothing came in time, -1 when the line failed. */
long RawReadSome(RawLine* line, void* into, size_t capacity, int timeoutMs);
/* Reads exactly `size` bytes, each wait up to timeoutMs; 0 on success. */
int RawReadExactly(RawLine* line, void* into, size_t size, int timeoutMs);
/* Reads until the last byte read is `last` (at most `capacity` bytes); the count, or -1. */
long RawReadThrough(RawLine* line, char* into, size_t capacity, char last, int timeoutMs);
/* Reads exactly `size` bytes on a line opened with RawOpenBlocking, each read ended by the
 * driver; 0 on success, -1 when a second passed without a byte or the line failed. */
int RawReadBlocking(RawLine* line, void* into, size_t size);
/* The same up to and including the byte `last`; the count, or -1. */
long RawReadBlockingThrough(RawLine* line, char* into, size_t capacity, char last);
/* The driver's count of bytes waiting (FIONREAD), or -1. */
long RawPending(RawLine* line);
/* Drops what waits in both directions (tcflush); 0 on success. */
int RawPurge(RawLine* line);

/* Sends a command line with its carriage return and reads its reply up to the prompt; the
 * length of the reply, or -1. */
long RawCommand(RawLine* line, const char* command, char* reply, size_t capacity);

/* A record stream read in bursts: the records of a fixed length (binary) or lines ending in
 * `terminator` (ASCII) are taken one at a time out of one buffer that each read refills. */
typedef struct RawStream {
  RawLine* line;
  char buffer[65536];
  size_t head, tail;
} RawStream;

void RawStreamStart(RawStream* stream, RawLine* line);
/* The next binary record of `size` bytes, its checksum tested when `checksum` is set: a pointer
 * into the buffer, or NULL when the line failed or the checksum did not add up. */
const char* RawStreamRecord(RawStream* stream, size_t size, int checksum);
/* The next line up to and including `terminator`, and its length in *size; NULL on failure. */
const char* RawStreamLine(RawStream* stream, char terminator, size_t* size);

/* The values of a binary record of data type R, six axes, narrow fields: the status code and
 * six big-endian 16-bit fields into values[0..6]. A record that begins like an error report
 * (NAK "E") is refused, as is one whose checksum (when `checksum` is set) does not add up:
 * 0, or -1 when refused. */
int RawBinaryValues(const char* record, size_t size, int checksum, int32_t values[7]);
/* The values of an ASCII line of `size` characters: a decimal status and six decimal fields
 * between commas, blanks before a field's sign and digits, the line end last. A line of any
 * other length, one that begins like an error report (NAK "E1"), or one with a character
 * that no field holds is refused: 0, or -1 when refused. */
int RawAsciiValues(const char* line, size_t size, size_t expected, int32_t values[7]);

/* Writes each byte of `text` alone and reads its echo before the next: the number of echoes
 * that differed from what was sent, or -1 when the line failed. */
long RawEchoLoop(RawLine* line, const char* text, size_t size, int timeoutMs);

/* Reads a whole file in blocks and splits it into blank-separated words, as the floor of the
 * calibration file reader: the number of words, their characters added to *characters; -1
 * when the file does not read. */
long RawSplitWords(const char* path, uint64_t* characters);

#ifdef __cplusplus
}
#endif

#endif
