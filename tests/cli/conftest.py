# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Runs the brellix command against brellix-sim, the simulated controller, on a real
pseudo-terminal (and, where a test says so, over TCP).

The programs come from the environment that ctest sets: BRELLIX_CLI, BRELLIX_SIM and
BRELLIX_TEST_DATA. Every brellix run starts in a new session without a controlling terminal,
so a question can never wait for a person; the tests that want a terminal make one.
"""

import fcntl
import json
import os
import pathlib
import select
import signal
import subprocess
import termios
import time

import pytest

BRELLIX = os.environ.get("BRELLIX_CLI", "brellix")
BRELLIX_SIM = os.environ.get("BRELLIX_SIM", "brellix-sim")
DATA = pathlib.Path(os.environ.get("BRELLIX_TEST_DATA", pathlib.Path(__file__).parent / "data"))

# The messages of the errors the tests expect, with their numbers.
NOT_RESPONDING = "brellix: error 0x800409AD: The Controller is Off or Not Responding"
RESET_SILENT = "brellix: error 0x800409AD: Controller is off or is not responding"


def _environment():
    env = dict(os.environ)
    env.pop("BRELLIX_PORT", None)
    env["LC_ALL"] = "C"
    return env


class Result:
    def __init__(self, completed):
        self.returncode = completed.returncode
        # The line carries bytes, not text: Latin-1 keeps every one of them.
        self.stdout = (completed.stdout or b"").decode("latin-1")
        self.stderr = completed.stderr.decode("latin-1")

    def __repr__(self):
        return f"<exit {self.returncode}\nstdout:\n{self.stdout}\nstderr:\n{self.stderr}>"


def run(*args, input=None, timeout=30, env=None, stdout=subprocess.PIPE):
    """brellix ARGS, without a terminal; returns its exit status, stdout and stderr. `stdout` may
    be an open file instead, which the result's stdout then does not hold."""
    completed = subprocess.run(
        [BRELLIX, *args],
        input=input.encode("latin-1") if isinstance(input, str) else input,
        stdout=stdout,
        stderr=subprocess.PIPE,
        stdin=None if input is not None else subprocess.DEVNULL,
        timeout=timeout,
        start_new_session=True,
        env=env or _environment(),
    )
    return Result(completed)


def sent_lines(trace):
    """What a --trace file shows was sent, one entry per line of the trace."""
    lines = []
    for line in trace.read_text(encoding="latin-1").splitlines():
        fields = line.split()
        if len(fields) >= 3 and fields[1] == "->":
            lines.append(line.split(" -> ", 1)[1])
    return lines


def recording(text):
    """A stream's CSV text as (what its # lines say, the column names, the rows)."""
    header, lines = {}, []
    for line in text.splitlines():
        if line.startswith("# "):
            key, _, value = line[2:].partition(": ")
            header[key] = value
        else:
            lines.append(line.split(","))
    return header, lines[0], lines[1:]


def srecord(kind, address, data):
    """One S-record line with its byte count and checksum."""
    width = 3 if kind == 2 else 2
    body = [width + len(data) + 1] + list(address.to_bytes(width, "big")) + list(data)
    body.append(~sum(body) & 0xFF)
    return "S%d" % kind + "".join("%02X" % b for b in body)


def microcode(path, lines):
    """A microcode file of S-record lines at `path`; its name."""
    path.write_text("\r\n".join(lines) + "\r\n", encoding="ascii")
    return str(path)


def chain(*commands):
    """The arguments of several commands joined by +, for one run of brellix."""
    args = []
    for command in commands:
        args += (["+"] if args else []) + list(command)
    return args


# The line model every simulator of a run uses unless a test names its own (BRELLIX_SIM_LINE:
# "uart", "usb:16", ...): the suite runs on a pseudo-terminal's whole replies and on the lines
# users have. The command's own sim: ports take it from the environment too.
LINE = os.environ.get("BRELLIX_SIM_LINE", "")
# How long the run's line may hold the controller's bytes before the host sees them: a USB
# adapter's latency timer, in seconds (0 on every other line).
LINE_LATENCY = float(LINE[4:]) / 1000 if LINE.startswith("usb:") else 0.0


class Simulator:
    """brellix-sim serving on a new pseudo-terminal (or on TCP), stopped with the test;
    `program` names another brellix-sim than the build's (an installed one)."""

    def __init__(self, *options, tcp=False, program=None):
        transport = ["--tcp", "127.0.0.1:0"] if tcp else ["--pty"]
        if LINE and "--line" not in options and program is None:
            options = ("--line", LINE, *options)
        self.process = subprocess.Popen(
            [program or BRELLIX_SIM, *transport, *options],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            start_new_session=True,
        )
        line = self._first_line(10.0)
        if not line:
            self.stop()
            raise RuntimeError("brellix-sim printed no device: " + self.process.stderr.read().decode())
        self.port = ("tcp://" + line) if tcp else line

    def _first_line(self, seconds):
        deadline = time.monotonic() + seconds
        text = b""
        fd = self.process.stdout.fileno()
        while b"\n" not in text and time.monotonic() < deadline:
            ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                break
            chunk = os.read(fd, 256)
            if not chunk:
                break
            text += chunk
        return text.split(b"\n")[0].decode().strip()

    def state(self):
        """What the simulated controller holds now: the settings a test checks, its biases and
        the records its streams have sent (brellix-sim's "state" line)."""
        self.process.stdin.write(b"state\n")
        self.process.stdin.flush()
        line = self._first_line(5.0)
        assert line.startswith("state "), line
        return json.loads(line[len("state "):])

    def stop(self):
        if self.process.poll() is None:
            # Closing its standard input is how brellix-sim is told to end.
            self.process.stdin.close()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()
        if not self.process.stdin.closed:
            self.process.stdin.close()


@pytest.fixture
def simulator():
    """A factory of simulators with options, e.g. simulator("--firmware", "5.20")."""
    started = []

    def start(*options, tcp=False):
        sim = Simulator(*options, tcp=tcp)
        started.append(sim)
        return sim

    yield start
    for sim in started:
        sim.stop()


@pytest.fixture
def sim(simulator):
    """The simulated controller with its power-on settings, on a pseudo-terminal."""
    return simulator()


class TerminalRun:
    """brellix on a pseudo-terminal that is its controlling terminal, as if a person had typed
    the command: standard input, output and error all are the terminal, and /dev/tty opens."""

    def __init__(self, *args, columns=100, rows=30):
        self.master, slave = os.openpty()
        size = bytes(bytearray([rows, 0, columns, 0, 0, 0, 0, 0]))
        fcntl.ioctl(slave, termios.TIOCSWINSZ, size)

        def take_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(
            [BRELLIX, *args],
            stdin=slave,
            stdout=slave,
            stderr=slave,
            preexec_fn=take_terminal,
            env=_environment(),
        )
        os.close(slave)
        self.output = b""

    def read_until(self, text, seconds=15.0):
        """Collects output until it holds `text`; returns the output so far."""
        wanted = text.encode("latin-1")
        deadline = time.monotonic() + seconds
        while wanted not in self.output and time.monotonic() < deadline:
            self._read(deadline - time.monotonic())
        return self.output.decode("latin-1")

    def _read(self, seconds):
        ready, _, _ = select.select([self.master], [], [], max(0.0, seconds))
        if ready:
            try:
                chunk = os.read(self.master, 4096)
            except OSError:  # the terminal is gone once the program has ended
                chunk = b""
            if not chunk:
                time.sleep(0.01)
            self.output += chunk

    def type(self, text):
        os.write(self.master, text.encode("latin-1"))

    def interrupt(self):
        self.process.send_signal(signal.SIGINT)

    def wait(self, seconds=15.0):
        deadline = time.monotonic() + seconds
        while self.process.poll() is None and time.monotonic() < deadline:
            self._read(0.05)
        if self.process.poll() is None:
            self.process.kill()
            raise AssertionError("brellix did not end: " + self.output.decode("latin-1"))
        self._read(0.05)
        os.close(self.master)
        return self.process.returncode


@pytest.fixture
def terminal():
    runs = []

    def start(*args, **kwargs):
        r = TerminalRun(*args, **kwargs)
        runs.append(r)
        return r

    yield start
    for r in runs:
        if r.process.poll() is None:
            r.process.kill()
            r.process.wait()
