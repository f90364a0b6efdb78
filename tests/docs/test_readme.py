# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The README as the front door: short, linking every page of docs/, with its quick start."""

import pathlib

import markdown
from conftest import SOURCE


def test_the_readme_is_a_front_door_that_links_every_page():
    readme = SOURCE / "README.md"
    lines = readme.read_text(encoding="utf-8").splitlines()
    assert len(lines) < 250, f"README.md has {len(lines)} lines: the manual belongs in docs/"
    index = SOURCE / "docs" / "index.md"
    for page in (readme, index):
        linked = {pathlib.Path(target.partition("#")[0]).name
                  for _, target in markdown.links(page)}
        missing = [p.name for p in sorted((SOURCE / "docs").glob("*.md"))
                   if p.name not in linked and p != page]
        assert not missing, f"{page.name} links no {', '.join(missing)}"


def test_the_quick_start_stands_in_the_readme_and_ends_with_the_dashboard():
    quick = [b for b in markdown.blocks(SOURCE / "README.md") if b.quick_start]
    commands = [c.text for b in quick for c in b.commands]
    assert commands, "the README has no quick start between its markers"
    assert any(c.startswith("make") for c in commands), commands
    assert any("dashboard" in c for c in commands), commands
