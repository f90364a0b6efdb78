# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The brellix command through ser2net, an independent serial device server: brellix speaks raw
TCP to ser2net, which carries the bytes to brellix-sim on a pseudo-terminal, as a device server
on the bench carries them to a real controller's serial port."""

import os
import shutil
import socket
import subprocess
import time

import pytest

from conftest import run

# Debian puts it in /usr/sbin, which a user's PATH may not hold.
SER2NET = shutil.which("ser2net") or (
    "/usr/sbin/ser2net" if os.path.exists("/usr/sbin/ser2net") else None
)

pytestmark = pytest.mark.skipif(SER2NET is None, reason="ser2net is not installed")


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _listening(port, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) == 0:
                return True
        time.sleep(0.05)
    return False


@pytest.fixture
def device_server(sim, tmp_path):
    """ser2net serving the simulator's pseudo-terminal on a loopback TCP port."""
    port = _free_port()
    config = tmp_path / "ser2net.yaml"
    config.write_text(
        "connection: &bench\n"
        f"  accepter: tcp,127.0.0.1,{port}\n"
        f"  connector: serialdev,{sim.port},9600n81,local,nobreak\n"
        "  options:\n"
        "    kickolduser: true\n"
    )
    server = subprocess.Popen(
        [SER2NET, "-n", "-c", str(config), "-P", str(tmp_path / "ser2net.pid")],
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE,
        start_new_session=True,
    )
    try:
        if not _listening(port, 10.0):
            pytest.fail("ser2net did not listen: " + server.stderr.read1().decode(errors="replace"))
        yield f"tcp://127.0.0.1:{port}"
    finally:
        server.terminate()
        try:
            server.wait(timeout=5)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
        server.stderr.close()


def test_info_and_records_through_a_device_server(device_server):
    info = run("--port", device_server, "--json", "info")
    assert info.returncode == 0, info
    assert '"firmware_version": 6.01' in info.stdout

    records = run("--port", device_server, "--no-reset", "--json", "read", "-n", "3")
    assert records.returncode == 0, records
    assert records.stdout.count('"status"') == 3


def test_reply_bytes_pass_unchanged_through_a_device_server(device_server):
    reply = run("--port", device_server, "--no-reset", "send", "SF")
    assert reply.returncode == 0, reply
    assert reply.stdout.startswith("SF<CR><LF>\n<ACK>")
    assert reply.stdout.rstrip().endswith(">")
