# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Runs the commands of a page's block in one bash, as a person pasting them would, and compares
what each prints with what the page shows."""

import os
import pathlib
import re
import select
import signal
import subprocess
import time

# What differs from run to run by nature, in the page and in a run alike.
VARYING = [
    # The host time of a streamed record or of a trace line, where the line begins (a CSV row
    # or a table row; in a trace the direction follows).
    (re.compile(r"^(\s*)\d+\.\d{6}(?=[\s,]|$)", re.M), r"\1<time>"),
    (re.compile(r'"time":\d+\.\d+'), '"time":<time>'),
    (re.compile(r"\bin \d+\.\d+ s\b"), "in <seconds> s"),
    (re.compile(r"\b\d+\.\d records/s"), "<rate> records/s"),
    (re.compile(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(?:\.\d+)?(?:Z|[+-]\d\d:\d\d)"), "<date>"),
    (re.compile(r"\btoken=[0-9a-f]{32}\b"), "token=<token>"),
]

MARK = re.compile(rb"\x1e(\d+) (\d+)\x1e\n")
COMMAND_SECONDS = 180


class Mismatch(AssertionError):
    pass


def normalised(text, patterns, names=()):
    """The lines of `text` with what varies replaced. Where the text holds one of `names` (the
    page's names of simulators, which stand for the run's own), runs of blanks count as one: a
    table's columns widen with a longer name."""
    for pattern, replacement in VARYING + patterns:
        text = pattern.sub(replacement, text)
    if any(name in text for name in names):
        text = re.sub(r"[ \t]+", " ", text)
    lines = [line.rstrip() for line in text.split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    while lines and not lines[0]:
        lines.pop(0)
    return lines


def matches(expected, actual, any_order=False):
    """Whether the lines printed are the lines the page shows; "..." stands for any lines."""
    if any_order:
        return sorted(expected) == sorted(actual)
    pattern = "".join(r"(?:[^\n]*\n)*?" if line == "..." else re.escape(line) + r"\n"
                      for line in expected)
    return re.fullmatch(pattern, "".join(line + "\n" for line in actual)) is not None


def newest_child(pid):
    """The child of process `pid` started last: the command a shell runs in the foreground
    (its background jobs began before it)."""
    try:
        children = pathlib.Path(f"/proc/{pid}/task/{pid}/children").read_text().split()
    except OSError:
        return None

    def started(child):
        try:
            stat = pathlib.Path(f"/proc/{child}/stat").read_text()
        except OSError:
            return -1
        return int(stat.rsplit(")", 1)[1].split()[19])

    return max((int(c) for c in children), key=started, default=None)


class Shell:
    """One bash in its own session; the commands given to `run` run in it in order, each with
    standard input from /dev/null and its output and exit status told apart by a mark."""

    def __init__(self, cwd, env, niceness=0):
        self.cwd = cwd
        self.env = env
        self.niceness = niceness
        self.script = pathlib.Path(cwd, f".doc-commands-{os.getpid()}-{id(self)}.sh")
        self.process = None
        self.pending = b""

    def start(self, commands):
        lines = []
        for index, command in enumerate(commands):
            lines += [command, f"printf '\\036%d %d\\036\\n' {index} $?"]
        self.script.write_text("\n".join(lines) + "\n")
        self.process = subprocess.Popen(
            ["bash", "--noprofile", "--norc", str(self.script)], cwd=self.cwd, env=self.env,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            start_new_session=True,
            preexec_fn=(lambda: os.nice(self.niceness)) if self.niceness else None)

    def _read(self, deadline):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return False
        ready, _, _ = select.select([self.process.stdout], [], [], remaining)
        if not ready:
            return False
        chunk = os.read(self.process.stdout.fileno(), 65536)
        if not chunk:
            raise Mismatch("the shell ended before its commands did:\n" + self.pending.decode(
                "utf-8", "replace"))
        self.pending += chunk
        return True

    def next_result(self, seconds=COMMAND_SECONDS, interrupt_when=None):
        """(output, exit status) of the next command. `interrupt_when(output)` tells when to
        press Ctrl-C: the command is then sent SIGINT, once."""
        deadline = time.monotonic() + seconds
        interrupted = interrupt_when is None
        while True:
            mark = MARK.search(self.pending)
            if mark:
                output = self.pending[:mark.start()]
                self.pending = self.pending[mark.end():]
                return output.decode("utf-8", "replace"), int(mark.group(2))
            if not interrupted and interrupt_when(self.pending.decode("utf-8", "replace")):
                child = newest_child(self.process.pid)
                if child is not None:
                    os.kill(child, signal.SIGINT)
                interrupted = True
            if not self._read(deadline):
                if time.monotonic() >= deadline:
                    raise Mismatch(f"no end within {seconds} s; printed so far:\n"
                                   + self.pending.decode("utf-8", "replace"))

    def stop(self):
        if self.process is not None:
            try:
                os.killpg(self.process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
            self.process.stdout.close()
        self.script.unlink(missing_ok=True)


def substitute(text, names):
    """`text` with each name of `names` (from: to) replaced, all in one pass (two simulators may
    swap names); a name is never taken for the start of a longer one (/dev/pts/1 of
    /dev/pts/12)."""
    if not names:
        return text
    pattern = "|".join(re.escape(n) for n in sorted(names, key=len, reverse=True))
    return re.sub(f"(?:{pattern})(?!\\w)", lambda m: names[m.group(0)], text)
