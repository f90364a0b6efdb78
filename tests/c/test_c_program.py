# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The C program of the interface (CInterfaceTest.c) with brellix-sim on a pseudo-terminal:
every group of functions on sim:, then a session on the real line. Under the address sanitizer
the program's own leak check runs at its exit, and a leak fails it."""

import os
import subprocess

from conftest import DATA

PROGRAM = os.environ["BRELLIX_C_TEST_PROGRAM"]


def test_the_c_program_passes_with_sim_and_brellix_sim(device, tmp_path):
    done = subprocess.run([PROGRAM, str(DATA), str(tmp_path), device], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=240)
    assert done.returncode == 0, done.stdout + done.stderr
    assert f"passed, with sim: and brellix-sim on {device}" in done.stdout
