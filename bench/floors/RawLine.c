// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#define _DEFAULT_SOURCE
#include "RawLine.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// Plain POSIX terminal input and output for the benchmarks: it opens a device in raw mode, moves
// bytes through it and turns records into integers, counting in line->systemCalls the calls made
// between open and close. A line opened here does not block, and its readers go through
// RawReadSome, which polls first; one from RawOpenBlocking leaves the waiting to the driver and
// belongs with the blocking readers. A RawStream gathers bursts from RawReadSome and hands out
// pointers into its own buffer. When opening fails after open() itself succeeded, the descriptor
// stays in line->fd for RawClose.
int RawOpen(RawLine* line, const char* device) {
  struct termios t;
  line->systemCalls = 0;
  line->fd = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (line->fd < 0) return -1;
  if (tcgetattr(line->fd, &t) != 0) return -1;
  cfmakeraw(&t);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(line->fd, TCSANOW, &t) != 0) return -1;
  return 0;
}

int RawOpenBlocking(RawLine* line, const char* device) {
  struct termios t;
  line->systemCalls = 0;
  // O_NONBLOCK must stay out: with it an empty line would make read return at once, and VTIME
  // would never time anything.
  line->fd = open(device, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (line->fd < 0) return -1;
  if (tcgetattr(line->fd, &t) != 0) return -1;
  cfmakeraw(&t);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 10; /* tenths of a second */
  if (tcsetattr(line->fd, TCSANOW, &t) != 0) return -1;
  return 0;
}

void RawClose(RawLine* line) {
  if (line->fd >= 0) close(line->fd);
  // The -1 makes a second RawClose do nothing, so a descriptor number reused elsewhere is not
  // closed by mistake.
  line->fd = -1;
}

int RawWrite(RawLine* line, const void* bytes, size_t size) {
  const char* at = (const char*)bytes;
  while (size > 0) {
    ssize_t n;
    ++line->systemCalls;
    // The driver may take only part of the bytes; the loop then offers the rest.
    n = write(line->fd, at, size);
    if (n > 0) {
      at += n;
      size -= (size_t)n;
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      struct pollfd p = {line->fd, POLLOUT, 0};
      ++line->systemCalls;
      // Each wait for room lasts at most a second. A timeout or an interrupted poll ends the write
      // with -1, and part of the bytes may have gone out by then.
      if (poll(&p, 1, 1000) <= 0) return -1;
    } else {
      return -1;
    }
  }
  return 0;
}

long RawReadSome(RawLine* line, void* into, size_t capacity, int timeoutMs) {
  struct pollfd p = {line->fd, POLLIN, 0};
  ssize_t n;
  int ready;
  ++line->systemCalls;
  ready = poll(&p, 1, timeoutMs);
  if (ready == 0) return 0;
  // A signal during the wait counts as nothing received, which RawReadExactly and RawReadThrough
  // turn into a failure.
  if (ready < 0) return errno == EINTR ? 0 : -1;
  ++line->systemCalls;
  n = read(line->fd, into, capacity);
  if (n > 0) return (long)n;
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  return -1;
}

// The timeout starts afresh for each piece: a reply in three pieces at 1000 ms may take almost
// three seconds.
int RawReadExactly(RawLine* line, void* into, size_t size, int timeoutMs) {
  char* at = (char*)into;
  while (size > 0) {
    long n = RawReadSome(line, at, size, timeoutMs);
    if (n <= 0) return -1;
    at += n;
    size -= (size_t)n;
  }
  return 0;
}

long RawReadThrough(RawLine* line, char* into, size_t capacity, char last, int timeoutMs) {
  size_t got = 0;
  // Only the newest byte is compared, so a `last` in the middle of a burst does not end the loop.
  // The test of got keeps the index valid on the first turn.
  while (got == 0 || into[got - 1] != last) {
    long n;
    if (got == capacity) return -1;
    n = RawReadSome(line, into + got, capacity - got, timeoutMs);
    if (n <= 0) return -1;
    got += (size_t)n;
  }
  return (long)got;
}

int RawReadBlocking(RawLine* line, void* into, size_t size) {
  char* at = (char*)into;
  while (size > 0) {
    ssize_t n;
    ++line->systemCalls;
    n = read(line->fd, at, size);
    if (n > 0) {
      at += n;
      size -= (size_t)n;
    } else if (n < 0 && errno == EINTR) {
      // The repeated read starts a new driver wait of up to a second.
      continue;
    } else {
      return -1; /* a second of silence, or the line failed */
    }
  }
  return 0;
}

long RawReadBlockingThrough(RawLine* line, char* into, size_t capacity, char last) {
  size_t got = 0;
  while (got == 0 || into[got - 1] != last) {
    ssize_t n;
    // Without this test a full buffer would lead to a read of 0 bytes, which looks the same as
    // silence.
    if (got == capacity) return -1;
    ++line->systemCalls;
    n = read(line->fd, into + got, capacity - got);
    if (n > 0) {
      got += (size_t)n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return -1;
    }
  }
  return (long)got;
}

long RawPending(RawLine* line) {
  int count = 0;
  ++line->systemCalls;
  if (ioctl(line->fd, FIONREAD, &count) != 0) return -1;
  return count;
}

int RawPurge(RawLine* line) {
  ++line->systemCalls;
  return tcflush(line->fd, TCIOFLUSH);
}

long RawCommand(RawLine* line, const char* command, char* reply, size_t capacity) {
  char text[256];
  size_t size = strlen(command);
  // The carriage return needs a place: 255 characters fit, 256 are refused.
  if (size + 1 > sizeof text) return -1;
  memcpy(text, command, size);
  text[size] = '\r';
  if (RawWrite(line, text, size + 1) != 0) return -1;
  return RawReadThrough(line, reply, capacity, '>', 1000);
}

void RawStreamStart(RawStream* stream, RawLine* line) {
  stream->line = line;
  stream->head = stream->tail = 0;
}

/* Makes at least `size` bytes wait in the buffer; 0 on success. */
static int Fill(RawStream* s, size_t size) {
  while (s->tail - s->head < size) {
    long n;
    // Moving the waiting bytes to the front gives the read all the free room, but overwrites what
    // earlier returned pointers refer to. A record or line is therefore valid only until the next
    // call on the stream.
    if (s->head > 0) {
      memmove(s->buffer, s->buffer + s->head, s->tail - s->head);
      s->tail -= s->head;
      s->head = 0;
    }
    n = RawReadSome(s->line, s->buffer + s->tail, sizeof s->buffer - s->tail, 1000);
    if (n <= 0) return -1;
    s->tail += (size_t)n;
  }
  return 0;
}

const char* RawStreamRecord(RawStream* s, size_t size, int checksum) {
  const char* record;
  if (Fill(s, size) != 0) return NULL;
  record = s->buffer + s->head;
  // The head moves before the checksum is tested, so a record that fails is consumed and the next
  // call starts behind it.
  s->head += size;
  if (checksum) {
    unsigned sum = 0;
    size_t i;
    for (i = 0; i + 1 < size; ++i) sum += (unsigned char)record[i];
    if ((sum & 0xFF) != (unsigned char)record[size - 1]) return NULL;
  }
  return record;
}

const char* RawStreamLine(RawStream* s, char terminator, size_t* size) {
  size_t searched = 0;
  for (;;) {
    // Computed anew on each turn, because Fill may have moved the bytes.
    const char* start = s->buffer + s->head;
    const char* end = memchr(start + searched, terminator, s->tail - s->head - searched);
    if (end != NULL) {
      *size = (size_t)(end - start) + 1;
      s->head += *size;
      return start;
    }
    searched = s->tail - s->head;
    // Asking for one byte more than was searched forces a read. The search gives up once 32768
    // bytes, half the buffer, hold no terminator.
    if (searched >= sizeof s->buffer / 2 || Fill(s, searched + 1) != 0) return NULL;
  }
}

int RawBinaryValues(const char* record, size_t size, int checksum, int32_t values[7]) {
  const unsigned char* r = (const unsigned char*)record;
  size_t i;
  // One status byte and six fields of two bytes make 13, and a checksum makes 14.
  if (size != 13 + (checksum ? 1u : 0u)) return -1;
  if (r[0] == 0x15 && r[1] == 'E') return -1;
  if (checksum) {
    unsigned sum = 0;
    for (i = 0; i + 1 < size; ++i) sum += r[i];
    if ((sum & 0xFF) != r[size - 1]) return -1;
  }
  values[0] = r[0];
  // The step through int16_t restores the sign: 0xFF 0x38 joins to 0xFF38, 65336, and becomes
  // -200.
  for (i = 0; i < 6; ++i) values[i + 1] = (int16_t)(uint16_t)((r[1 + 2 * i] << 8) | r[2 + 2 * i]);
  return 0;
}

int RawAsciiValues(const char* line, size_t size, size_t expected, int32_t values[7]) {
  size_t at = 0;
  int field;
  if (size != expected || size < 3) return -1;
  if (line[0] == 0x15 && line[1] == 'E' && line[2] == '1') return -1;
  /* The line end: CR, or CR LF. */
  if (line[size - 1] == '\n') --size;
  if (line[size - 1] != '\r') return -1;
  --size;
  for (field = 0; field < 7; ++field) {
    int64_t value = 0;
    int negative = 0, digits = 0;
    while (at < size && line[at] == ' ') ++at;
    if (at < size && line[at] == '-') {
      negative = 1;
      ++at;
    }
    while (at < size && line[at] >= '0' && line[at] <= '9') {
      value = value * 10 + (line[at] - '0');
      // Checked after each digit, so value never grows enough to overflow. The limit is one above
      // the largest int32_t because -2147483648 is valid; the unsigned case is refused after the
      // digits.
      if (value > 2147483648LL) return -1;
      ++digits;
      ++at;
    }
    if (digits == 0) return -1;
    if (field < 6) {
      if (at >= size || line[at] != ',') return -1;
      ++at;
    } else if (at != size) {
      return -1;
    }
    if (!negative && value > 2147483647LL) return -1;
    // Fields are stored as they are parsed, so a refusal further on leaves the earlier ones
    // changed.
    values[field] = (int32_t)(negative ? -value : value);
  }
  return 0;
}

long RawEchoLoop(RawLine* line, const char* text, size_t size, int timeoutMs) {
  long differed = 0;
  size_t i;
  for (i = 0; i < size; ++i) {
    char echo;
    if (RawWrite(line, text + i, 1) != 0) return -1;
    if (RawReadExactly(line, &echo, 1, timeoutMs) != 0) return -1;
    if (echo != text[i]) ++differed;
  }
  return differed;
}

long RawSplitWords(const char* path, uint64_t* characters) {
  static char block[65536];
  long words = 0;
  // Kept across blocks, so a word cut by a block boundary counts once.
  int inWord = 0;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  for (;;) {
    ssize_t n = read(fd, block, sizeof block);
    ssize_t i;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return -1;
    }
    if (n == 0) break;
    for (i = 0; i < n; ++i) {
      const char c = block[i];
      const int blank = c == ' ' || (c >= '\t' && c <= '\r');
      if (!blank) ++*characters;
      if (!blank && !inWord) ++words;
      inWord = !blank;
    }
  }
  close(fd);
  return words;
}
