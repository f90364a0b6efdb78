# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The README's quick start, pasted into a fresh shell in a fresh clone of the repository: the
build, the programs on PATH, the simulated controller in the background in place of hardware,
and every command after it, each exiting 0 and printing what the README shows.

The clone is of the commit checked out (what is not committed is not in it). The build is the
clone's own, from nothing, with JOBS=4 and at a lower priority than the other tests; npm's cache
is the user's, so that the dashboard's page library is not fetched again."""

import os
import pathlib
import shutil
import subprocess
import tempfile

import pytest

import checks
import markdown
from conftest import SOURCE

BUILD_SECONDS = 3000


@pytest.fixture
def clone():
    folder = pathlib.Path(tempfile.mkdtemp(prefix="brellix-quick-start-"))
    try:
        subprocess.run(["git", "clone", "--quiet", "--no-hardlinks", str(SOURCE),
                        str(folder / "brellix")], check=True, timeout=300,
                       stdin=subprocess.DEVNULL)
        yield folder / "brellix"
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def test_the_quick_start_works_when_pasted_into_a_fresh_shell(clone):
    blocks = [b for b in markdown.blocks(clone / "README.md") if b.quick_start]
    assert blocks and any(c.text.startswith("make") for b in blocks for c in b.commands)
    context = checks.Context(clone, clone / "build" / "default", clone, build_on_path=False)
    npm_cache = pathlib.Path(os.environ.get("HOME", "/root")) / ".npm"
    environment = context.environment
    context.environment = lambda extra=(): {**environment(extra), "JOBS": "4",
                                            "npm_config_cache": str(npm_cache)}
    outcomes = checks.run_blocks(
        blocks, context,
        seconds_of=lambda command: BUILD_SECONDS if command.text.startswith("make") else 180,
        # The build runs beside the other tests: at a lower priority, so that their timing
        # is not its to bend.
        niceness=10)
    problems = [o.problem for o in outcomes if o.problem]
    assert not problems, "\n\n".join(problems)
    assert len(outcomes) == sum(len(b.commands) for b in blocks)
