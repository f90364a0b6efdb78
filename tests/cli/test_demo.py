# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""make demo: the tour runs to its end."""

import pathlib
import subprocess

from conftest import BRELLIX

ROOT = pathlib.Path(__file__).resolve().parents[2]


def test_demo_runs_the_tour():
    build = pathlib.Path(BRELLIX).resolve().parent.parent
    r = subprocess.run([str(ROOT / "scripts" / "demo"), str(build)], stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120,
                       start_new_session=True)
    out = r.stdout.decode("latin-1")
    assert r.returncode == 0, out
    for text in ["$ brellix --port ", " info", "read -n 3 --units cal", "brellix: biased",
                 "records/s; none dropped or resynchronised", "# sample-frequency: 100",
                 "time,status,fx,fy,fz,tx,ty,tz", "sample-frequency:  100",
                 "Serial number:         FT12345",
                 "Download Progress: Downloading Matrix(0,0)", "downloaded and verified",
                 "Calibration Verification: Values don't match. Expected: 8192 Found: 4096",
                 "Done: 9 brellix commands"]:
        assert text in out, text
