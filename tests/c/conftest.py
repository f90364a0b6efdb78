# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""What the tests of the C interface share: the library file, its header's numbers as Python
knows them from ctypes, and brellix-sim on a pseudo-terminal (the end-to-end tests' own
Simulator, from tests/cli/conftest.py).

ctest gives the files: BRELLIX_C_LIBRARY (libbrellix-c.so), BRELLIX_SIM, BRELLIX_TEST_DATA."""

import importlib.util
import os
import pathlib

import pytest

HERE = pathlib.Path(__file__).parent
LIBRARY = pathlib.Path(os.environ["BRELLIX_C_LIBRARY"])
DATA = pathlib.Path(os.environ.get("BRELLIX_TEST_DATA", HERE.parent / "cli" / "data"))

_spec = importlib.util.spec_from_file_location("cli_support", HERE.parent / "cli" / "conftest.py")
_cli = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_cli)
Simulator = _cli.Simulator

# The simulator's standing load at power-on: a record in counts (status first), and the same in
# calibrated units (40 counts per N, 1000 per N-m).
POWER_ON_RECORD = (0, 60, -90, 400, 125, -50, 20)
LOAD = (1.5, -2.25, 10.0, 0.125, -0.05, 0.02)


@pytest.fixture
def device():
    """brellix-sim with its power-on settings on a pseudo-terminal; its device path."""
    sim = Simulator()
    yield sim.port
    sim.stop()
