# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""docs/recovery.md shows a Python script that stores the calibration information again after a
kill left it incomplete: here it runs as the page shows it, on a simulated controller left so,
the port, the file and the clock being the only words changed."""

import contextlib
import io
import pathlib
import re

import brellix

SOURCE = pathlib.Path(__file__).resolve().parents[2]
PAGE = SOURCE / "docs" / "recovery.md"
SAMPLE = SOURCE / "tests" / "cli" / "data" / "FT12345.dat"


def python_blocks(text):
    return re.findall(r"```python\n(.*?)```", text, re.S)


def incomplete_record(state):
    """An older controller kept in `state` whose frame 0 record a store left after its first
    byte, as a kill leaves it: its checksum no longer fits."""
    c = brellix.Controller(virtual_clock=True)
    c.OpenPort(f"sim:firmware=5.20,state={state}")
    port, clock = c.Port(), c.TheClock()
    for keys in [b"EDDCE8\r", b"/", b"1", b"1", b"\r", b"\r"]:
        port.WriteString(keys)
        clock.Pause(0.2)
    c.ClosePort()
    again = brellix.Controller(virtual_clock=True)
    try:
        again.OpenPort(f"sim:state={state}")
    except brellix.Error as e:
        assert e.number == 0x800409B1, e
    else:
        raise AssertionError("the record should read as incomplete")
    finally:
        again.ClosePort()


def test_the_pages_python_script_stores_the_information_again(tmp_path):
    blocks = python_blocks(PAGE.read_text(encoding="utf-8"))
    assert len(blocks) == 1, blocks
    state = tmp_path / "ctl.state"
    incomplete_record(state)
    cal = brellix.CalvexWriter()
    cal.Load(str(SAMPLE))
    cal.SerialNumber = "FT7001"
    cal.CountsPerForce = 175.3
    cal.Save(str(tmp_path / "FT7001.dat"))

    script = blocks[0]
    for old, new in [('PORT = "/dev/ttyUSB0"', f'PORT = "sim:state={state}"'),
                     ('CALIBRATION = "FT1234.dat"', f'CALIBRATION = "{tmp_path / "FT7001.dat"}"'),
                     ("brellix.Controller()", "brellix.Controller(virtual_clock=True)")]:
        assert old in script, old
        script = script.replace(old, new)
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        exec(compile(script, str(PAGE), "exec"), {"__name__": "recovery_page"})
    assert printed.getvalue() == "FT7001 175.3\n"
