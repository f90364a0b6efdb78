/* The floors of the benchmarks: what the library does on the line, written as plain POSIX
 * loops (write the request, poll, read the reply) with nothing of the library in them. Each
 * figure of the library is measured beside one of these, in the same run, on the same kind of
 * pseudo-terminal and simulator. Every system call the loops make is counted. */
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

/* Opens a terminal device raw (every byte unchanged, no echo, no flow control); 0 on success. */
int RawOpen(RawLine* line, const char* device);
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
