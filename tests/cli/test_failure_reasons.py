# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Failures say why. A port that does not open: error 2470 keeps its text "Open Failed on NAME."
and the reason follows it. A port that opens but that another program reads too is named when
the controller then seems silent. A calibration file that fails is named, and one that is no
calibration file is told apart."""

import fcntl
import grp
import os
import pathlib
import shutil
import socket
import stat
import subprocess
import tempfile
import time

import pytest

from conftest import BRELLIX, DATA, _environment, run

OPEN_FAILED = "brellix: error 0x800409A6: Open Failed on {port}. "


def closed_tcp_port():
    """A loopback port nobody listens on."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def as_root_only():
    if os.geteuid() != 0:
        pytest.skip("needs root: to give the device away and to make a network namespace")


# id, how to name the port (from the simulator's pty and a scratch folder), --options, a piece
# of the reason.
CASES = [
    ("no such device", lambda sim, tmp: "/dev/brellix-no-such-port", None,
     "There is no such device."),
    ("a regular file", lambda sim, tmp: str(tmp / "notes.txt"), None,
     "It is not a terminal device (a serial port or a pseudo-terminal) but a regular file."),
    ("/dev/null", lambda sim, tmp: "/dev/null", None,
     "It is not a terminal device (a serial port or a pseudo-terminal) but a character device "
     "that is no terminal."),
    ("a directory", lambda sim, tmp: str(tmp), None,
     "It is not a terminal device (a serial port or a pseudo-terminal) but a directory."),
    ("bad parity", lambda sim, tmp: sim.port, "9600,x,8,1",
     'The line settings "9600,x,8,1" are wrong: the parity "x" is not n, e, o, m or s'),
    ("bad baud rate", lambda sim, tmp: sim.port, "9601,n,8,1",
     "the baud rate 9601 is not one a serial line here can take"),
    ("bad data bits", lambda sim, tmp: sim.port, "9600,n,9,1",
     'the data bits "9" are not 5, 6, 7 or 8'),
    ("bad stop bits", lambda sim, tmp: sim.port, "9600,n,8,3",
     'the stop bits "3" are not 1, 1.5 or 2'),
    ("too few fields", lambda sim, tmp: sim.port, "9600,n,8",
     "there are 3 fields where 4 belong"),
    ("unknown simulator option", lambda sim, tmp: "sim:loaded,no-such-option", None,
     "The simulator options are wrong: sim option 'no-such-option': unknown option."),
    ("bad simulator value", lambda sim, tmp: "sim:noise=loud", None,
     "sim option 'noise': 'loud' is not a number"),
    ("connection refused", lambda sim, tmp: "tcp://127.0.0.1:%d" % closed_tcp_port(), None,
     "Connection refused by 127.0.0.1:"),
    ("a malformed TCP name", lambda sim, tmp: "tcp://127.0.0.1", None,
     "A TCP port is named tcp://HOST:PORT"),
    ("an unknown transport", lambda sim, tmp: "ftp://controller", None,
     'No transport serves "ftp:" names here'),
]


@pytest.mark.parametrize("name, port_of, options, reason", CASES, ids=[c[0] for c in CASES])
def test_each_failed_open_says_why(sim, tmp_path, name, port_of, options, reason):
    (tmp_path / "notes.txt").write_text("not a serial port\n")
    port = port_of(sim, tmp_path)
    args = ["--port", port] + (["--options", options] if options else []) + ["info"]
    r = run(*args)
    assert r.returncode == 1, r
    assert r.stderr.startswith(OPEN_FAILED.format(port=port)), r
    assert reason in r.stderr, r
    assert r.stderr.count("\n") == 1, r
    assert r.stdout == ""


def program_for_anyone(folder):
    """brellix and its libraries copied into `folder`, which every user may read: a checkout that
    only its owner may read (a clone in root's home, in a 0700 folder) keeps another user from
    loading the libraries of the build tree. The program and the environment it runs with."""
    folder.mkdir(mode=0o755)
    (folder / "bin").mkdir(mode=0o755)
    (folder / "lib").mkdir(mode=0o755)
    program = folder / "bin" / "brellix"
    shutil.copy2(BRELLIX, program)
    built = pathlib.Path(BRELLIX).resolve().parent.parent / "lib"
    for library in built.glob("lib*.so*"):
        shutil.copy2(library, folder / "lib" / library.name, follow_symlinks=True)
    for entry in folder.rglob("*"):
        os.chmod(entry, 0o755)
    env = _environment()
    env["LD_LIBRARY_PATH"] = str(folder / "lib")
    return str(program), env


@pytest.mark.parametrize("group_may_open, hint", [
    (True, "join the group %s, which may open it (sudo usermod -aG %s $USER"),
    (False, "which only its owner may open: give the user access to it"),
])
def test_permission_denied_says_how_to_get_access(sim, group_may_open, hint):
    as_root_only()
    if shutil.which("setpriv") is None:
        pytest.skip("setpriv is not installed")
    # A device node of the simulator's pseudo-terminal, owned by root and a group of users the
    # user below is not in, in a folder that user may look into.
    folder = pathlib.Path(tempfile.mkdtemp(prefix="brellix-devices-"))
    os.chmod(folder, 0o755)
    program, env = program_for_anyone(folder / "brellix")
    device = folder / "ttyFT0"
    mode = 0o660 if group_may_open else 0o600
    os.mknod(device, stat.S_IFCHR | mode, os.stat(sim.port).st_rdev)
    os.chmod(device, mode)
    groups = [g for g in grp.getgrall() if g.gr_gid not in (0, 65534)]
    if not groups:
        pytest.skip("no group to give the device to")
    chosen = next((g for g in groups if g.gr_name == "dialout"), groups[0])
    os.chown(device, 0, chosen.gr_gid)
    group = chosen.gr_name
    r = subprocess.run(
        ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", program,
         "--port", str(device), "--no-reset", "read"],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=30,
        env=env)
    shutil.rmtree(folder)
    stderr = r.stderr.decode("latin-1")
    assert r.returncode == 1, stderr
    assert stderr.startswith(OPEN_FAILED.format(port=device) + "Permission denied: this user "
                             "needs access to the device"), stderr
    assert (hint % (group, group) if group_may_open else hint) in stderr, stderr


def test_host_not_found(tmp_path):
    as_root_only()
    if shutil.which("unshare") is None:
        pytest.skip("unshare is not installed")
    # In a network namespace of its own nothing leaves the machine: the name cannot resolve.
    r = subprocess.run(
        ["unshare", "-n", BRELLIX, "--port", "tcp://brellix-no-such-host.invalid:4000", "info"],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=30,
        env=_environment())
    stderr = r.stderr.decode("latin-1")
    if "unshare:" in stderr:
        pytest.skip("no network namespace here: " + stderr)
    assert r.returncode == 1, stderr
    assert stderr.startswith(
        "brellix: error 0x800409A6: Open Failed on tcp://brellix-no-such-host.invalid:4000. "
        "Host not found: brellix-no-such-host.invalid"), stderr


def test_a_port_whose_lock_another_program_holds(sim):
    fd = os.open(sim.port, os.O_RDWR | os.O_NOCTTY)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        r = run("--port", sim.port, "info")
    finally:
        os.close(fd)
    assert r.returncode == 1, r
    assert r.stderr.startswith(
        "brellix: error 0x800409A7: Open Succeeded, but another application may be using "
        + sim.port + ". Another program holds its lock: "), r
    assert "(pid %d)" % os.getpid() in r.stderr, r


@pytest.mark.parametrize("args", [("read",), ("--no-reset", "read"), ("--no-reset", "bias")])
def test_a_program_reading_the_port_is_named_when_the_controller_seems_silent(sim, args):
    # cat takes no lock: the port opens, and cat takes the controller's answers away.
    reader = subprocess.Popen(["cat", sim.port], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        r = run("--port", sim.port, *args)
    finally:
        reader.kill()
        reader.wait()
    assert r.returncode == 1, r
    assert r.stderr.startswith("brellix: error 0x800409AD: "), r
    assert ("%s may be in use by another program: cat (pid %d) has it open too"
            % (sim.port, reader.pid)) in r.stderr, r


def test_a_silent_controller_alone_is_not_blamed_on_another_program(simulator):
    # The simulator holds the device's other end and its own copy of it: that is no rival.
    sim = simulator("--off")
    r = run("--port", sim.port, "--no-reset", "read")
    assert r.returncode == 1, r
    assert "another program" not in r.stderr, r


def test_a_calibration_file_that_fails_is_named(tmp_path):
    missing = tmp_path / "x.dat"
    r = run("calfile", "show", str(missing))
    assert (r.returncode, r.stderr) == (1, "brellix: error 53: File not found: %s\n" % missing), r
    notes = tmp_path / "notes.txt"
    notes.write_text("Shopping: eggs, milk, 99999999999 apples\n")
    r = run("calfile", "show", str(notes))
    assert r.returncode == 1, r
    assert r.stderr.endswith(": %s is not a calibration file: its header does not read as one\n"
                             % notes), r
    r = run("calfile", "copy", str(DATA / "FT12345.dat"), str(tmp_path / "no-such-folder" / "c.dat"))
    assert (r.returncode, r.stderr) == (
        1, "brellix: error 76: Path not found: %s\n" % (tmp_path / "no-such-folder" / "c.dat")), r


def test_a_second_client_of_a_busy_device_server_is_told_so(simulator):
    sim = simulator(tcp=True)
    host, port = sim.port[len("tcp://"):].rsplit(":", 1)
    # The first client holds the simulator, which serves one at a time.
    with socket.create_connection((host, int(port))):
        time.sleep(0.2)
        r = run("--port", sim.port, "info")
    assert r.returncode == 1, r
    assert r.stderr.endswith(
        ". The device server closed the connection before anything came on it: it may serve one "
        "client at a time and have another\n"), r
