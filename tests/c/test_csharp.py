# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The C interface from C# through P/Invoke, with Debian's Mono: CInterfaceTest.cs compiled with
mcs and run with mono against the library of this build."""

import os
import subprocess

from conftest import HERE, LIBRARY

MCS = os.environ["BRELLIX_MCS"]
MONO = os.environ["BRELLIX_MONO"]


def test_a_csharp_host_reads_biases_streams_and_catches_a_refusal(tmp_path):
    program = tmp_path / "CInterfaceTest.exe"
    built = subprocess.run([MCS, "-nologo", "-warnaserror", f"-out:{program}",
                            str(HERE / "CInterfaceTest.cs")],
                           stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    assert built.returncode == 0, built.stdout + built.stderr
    env = dict(os.environ, LD_LIBRARY_PATH=str(LIBRARY.parent), MONO_ENV_OPTIONS="")
    done = subprocess.run([MONO, str(program)], stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=120, env=env)
    assert done.returncode == 0, done.stdout + done.stderr
    assert "C# through P/Invoke: passed" in done.stdout
