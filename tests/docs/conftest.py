# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""What the checks of the pages share: the source tree, the build, and a folder to work in.

ctest sets BRELLIX_SOURCE_DIR, BRELLIX_BUILD_DIR and BRELLIX_DOC_PAGES (the pages one test
checks, by file name; all of them when it is empty)."""

import os
import pathlib
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).parent))

import checks  # noqa: E402
import markdown  # noqa: E402

SOURCE = pathlib.Path(os.environ.get("BRELLIX_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
BUILD = pathlib.Path(os.environ.get("BRELLIX_BUILD_DIR", SOURCE / "build" / "default"))


def checked_pages():
    wanted = os.environ.get("BRELLIX_DOC_PAGES", "").split()
    return [page for page in markdown.pages(SOURCE) if not wanted or page.name in wanted]


@pytest.fixture
def context(tmp_path):
    """A folder laid out as a checkout after a build, for one block's commands."""
    found = checks.Context(SOURCE, BUILD, tmp_path)
    checks.prepare_work_folder(found)
    return found
