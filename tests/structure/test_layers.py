# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The subsystems of the library include each other only downwards, and the picture of them in
docs/architecture.md shows the includes the code has: scripts/layers compares the two. That the
comparison can fail is shown on copies of the page with an arrow taken out, one drawn that the
code lacks, and the layers' order turned round."""

import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = SOURCE / "scripts" / "layers"
PAGE = SOURCE / "docs" / "architecture.md"


def layers(page=None):
    env = dict(os.environ)
    if page is not None:
        env["BRELLIX_ARCHITECTURE_PAGE"] = str(page)
    done = subprocess.run([str(SCRIPT)], stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=60, env=env)
    return done.returncode, done.stdout + done.stderr


def test_the_picture_shows_the_includes_the_code_has():
    code, out = layers()
    assert code == 0, out
    assert "calibration --> link" in out


@pytest.mark.parametrize("change, says", [
    (lambda t: t.replace("  calibration --> link\n", ""),
     "calibration --> link is in the code but not in the picture"),
    (lambda t: t.replace("  config --> link\n", "  config --> link\n  data --> config\n"),
     "data --> config is in the picture but no file of brellix/data includes brellix/config"),
    (lambda t: t.replace("%% lowest first: ui link data config calibration microcode",
                         "%% lowest first: microcode calibration config data link ui"),
     "runs from a lower layer to a higher one"),
])
def test_a_picture_that_no_longer_matches_is_refused(tmp_path, change, says):
    text = PAGE.read_text(encoding="utf-8")
    changed = change(text)
    assert changed != text
    page = tmp_path / "architecture.md"
    page.write_text(changed, encoding="utf-8")
    code, out = layers(page)
    assert code == 1
    assert says in out
