# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""What the package tests share: the programs of an install, simulators started from it, and
runs of commands with a clean environment (no LD_LIBRARY_PATH or PYTHONPATH of the caller's,
so that whatever is found is found through the installed files themselves)."""

import importlib.util
import os
import pathlib
import subprocess

import pytest

BUILD = pathlib.Path(os.environ["BRELLIX_BUILD_DIR"])
SOURCE = pathlib.Path(os.environ["BRELLIX_SOURCE_DIR"])
DATA = pathlib.Path(os.environ["BRELLIX_TEST_DATA"])
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CPACK = os.environ.get("CPACK_COMMAND", "cpack")
CXX = os.environ.get("BRELLIX_CXX_COMPILER", "c++")
# The project's version, as CMakeLists.txt gives it, and its parts.
VERSION = os.environ["BRELLIX_VERSION"]
MAJOR, MINOR, PATCH = (int(part) for part in VERSION.split("."))

# The simulator of the end-to-end tests, started from another file than the build's.
_spec = importlib.util.spec_from_file_location("cli_support", SOURCE / "tests" / "cli" / "conftest.py")
_cli = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_cli)
Simulator = _cli.Simulator

# What the simulator answers a record with at power-on, in counts, and its calibration.
POWER_ON_RECORD = (60, -90, 400, 125, -50, 20)
COUNTS_PER_FORCE, COUNTS_PER_TORQUE = 40, 1000


def environment(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("LD_LIBRARY_PATH", "PYTHONPATH", "BRELLIX_PORT", "LD_PRELOAD")}
    env["LC_ALL"] = "C"
    env.update({k: str(v) for k, v in extra.items()})
    return env


def run(args, timeout=120, check=True, **env):
    """Runs a command without standard input; returns the completed process (text)."""
    done = subprocess.run([str(a) for a in args], stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, errors="replace", timeout=timeout, env=environment(**env))
    if check:
        assert done.returncode == 0, f"{args}\nstdout:\n{done.stdout}\nstderr:\n{done.stderr}"
    return done


def elf_dynamic(path):
    """The dynamic section of an ELF file as (tag, value) pairs, e.g. ("RUNPATH", "$ORIGIN/../lib")."""
    out = run(["readelf", "-d", path]).stdout
    entries = []
    for line in out.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[1].startswith("(") and parts[1].endswith(")"):
            value = parts[2].split("[", 1)[1].rsplit("]", 1)[0] if "[" in parts[2] else parts[2]
            entries.append((parts[1][1:-1], value))
    return entries


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def loaded_objects(ld_debug_output):
    """The shared objects the loader initialised, from LD_DEBUG=files output, as plain paths
    ("bin/../lib/x" is "lib/x")."""
    objects = []
    for line in ld_debug_output.splitlines():
        if "calling init:" in line:
            objects.append(os.path.normpath(line.split("calling init:", 1)[1].strip()))
    return objects


@pytest.fixture
def simulator():
    """simulator(program, *options): brellix-sim `program` on a new pseudo-terminal."""
    started = []

    def start(program, *options):
        sim = Simulator(*options, program=str(program))
        started.append(sim)
        return sim

    yield start
    for sim in started:
        sim.stop()
