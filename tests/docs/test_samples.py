# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The sample files of examples/data are what scripts/sample-data writes with the project's own
tools: the calibration and microcode files byte for byte, the recording in the shape a fresh
`brellix stream --units cal --csv` has."""

import csv
import math
import os
import subprocess
import sys

import pytest

from conftest import BUILD, SOURCE

DATA = SOURCE / "examples" / "data"


@pytest.fixture(scope="module")
def written(tmp_path_factory):
    folder = tmp_path_factory.mktemp("samples")
    subprocess.run([sys.executable, SOURCE / "scripts" / "sample-data", BUILD, folder],
                   check=True, timeout=120, stdin=subprocess.DEVNULL,
                   env={**os.environ, "SAMPLE_DATA_RECORDING": "0"})
    return folder


@pytest.mark.parametrize("name", ["FT2003.dat", "FT16042.dat", "sample.mot"])
def test_a_sample_file_is_what_the_script_writes(written, name):
    assert (DATA / name).read_bytes() == (written / name).read_bytes(), \
        f"examples/data/{name} differs from what scripts/sample-data writes: run it"


def described(path):
    """A recording's # keys, its column names and its rows."""
    keys, rows = [], []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("# "):
                keys.append(line[2:].split(":", 1)[0])
            else:
                rows.append(line)
    table = list(csv.reader(rows))
    return keys, table[0], table[1:]


def test_the_recording_has_the_shape_of_a_fresh_one(tmp_path):
    fresh = tmp_path / "fresh.csv"
    subprocess.run([BUILD / "bin" / "brellix", "--port", "sim:", "stream", "--count", "3",
                    "--units", "cal", "--csv", fresh], check=True, timeout=60,
                   stdin=subprocess.DEVNULL, capture_output=True)
    keys, columns, rows = described(DATA / "run.csv")
    fresh_keys, fresh_columns, _ = described(fresh)
    assert (keys, columns) == (fresh_keys, fresh_columns)
    assert len(rows) == 200
    times = [float(row[0]) for row in rows]
    assert times == sorted(times) and all(len(row) == len(columns) for row in rows)
    # Every value a number: the status and the six axes of each record.
    assert all(math.isfinite(float(value)) for row in rows for value in row)
