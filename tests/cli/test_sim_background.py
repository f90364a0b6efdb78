# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""brellix-sim --pty & as a person starts it in an interactive shell, and as a script does: it
serves in the background in both, while a program that starts it with a pipe as its standard
input still ends it by closing the pipe."""

import fcntl
import os
import select
import shutil
import signal
import subprocess
import termios
import time

import pytest

from conftest import BRELLIX_SIM, Simulator, run


def read_for(fd, seconds):
    out = b""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
    return out


def wait_for_link(link, seconds=10.0):
    deadline = time.monotonic() + seconds
    while not os.path.exists(link) and time.monotonic() < deadline:
        time.sleep(0.05)
    return os.path.exists(link)


def test_a_background_job_of_an_interactive_shell_keeps_serving(tmp_path):
    bash = shutil.which("bash")
    if bash is None:
        pytest.skip("bash is not installed")
    link = tmp_path / "ttyFT"
    master, slave = os.openpty()

    def take_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    shell = subprocess.Popen([bash, "--norc", "--noprofile", "-i"], stdin=slave, stdout=slave,
                             stderr=slave, preexec_fn=take_terminal,
                             env={"PATH": os.environ.get("PATH", ""), "PS1": "$ ", "TERM": "dumb"})
    os.close(slave)
    try:
        os.write(master, f"{BRELLIX_SIM} --pty --link {link} > {tmp_path}/sim.out &\n".encode())
        assert wait_for_link(str(link)), read_for(master, 0.5)
        time.sleep(0.5)
        os.write(master, b"jobs -l\n")
        shown = read_for(master, 1.0).decode("latin-1")
        assert "Stopped" not in shown, shown
        r = run("--port", str(link), "info")
        assert r.returncode == 0, r
    finally:
        os.write(master, b"kill %1; exit\n")
        try:
            shell.wait(timeout=10)
        except subprocess.TimeoutExpired:
            shell.kill()
            shell.wait()
        os.close(master)


def test_a_background_job_of_a_script_keeps_serving(tmp_path):
    # A script's background job reads /dev/null: no end of input for the simulator.
    link = tmp_path / "ttyFT"
    script = subprocess.Popen(
        ["sh", "-c", f"{BRELLIX_SIM} --pty --link {link} > {tmp_path}/sim.out 2>&1 & echo $!"],
        stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    pid = int(script.communicate(timeout=10)[0])
    try:
        assert wait_for_link(str(link))
        time.sleep(0.5)
        r = run("--port", str(link), "info")
        assert r.returncode == 0, r
    finally:
        os.kill(pid, signal.SIGTERM)


def test_a_pipe_as_standard_input_still_ends_it_when_it_closes():
    sim = Simulator()
    assert sim.process.poll() is None
    sim.process.stdin.close()
    assert sim.process.wait(timeout=5) == 0
    sim.stop()
