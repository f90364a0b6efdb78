# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The licence lines at the top of every source file, as scripts/licence-lines keeps them: the
checkout holds them, and the script finds a file without them and writes them where each kind of
file takes them (after a "#!" line or a declaration, in the file's own comment syntax), leaving
data alone."""

import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("BRELLIX_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
SCRIPT = SOURCE / "scripts" / "licence-lines"

COPYRIGHT = "SPDX-FileCopyrightText: 2026-2027 The Brellix authors"
LICENCE = "SPDX-License-Identifier: Apache-2.0"


def licence_lines(*args):
    return subprocess.run([str(SCRIPT), *args], capture_output=True, text=True, timeout=60)


def test_every_source_file_of_the_checkout_has_them():
    r = licence_lines("check", str(SOURCE))
    assert r.returncode == 0, r.stdout + r.stderr


# What a file holds before, and its first lines after the script wrote them (None: untouched).
FILES = {
    "lib/Part.cpp": ("#include <x>\n", [f"// {LICENCE}", f"// {COPYRIGHT}", "#include <x>"]),
    "lib/Part.h": ("#pragma once\n", [f"// {LICENCE}", f"// {COPYRIGHT}", "#pragma once"]),
    "scripts/tool": ("#!/usr/bin/env python3\nprint(1)\n",
                     ["#!/usr/bin/env python3", f"# {LICENCE}", f"# {COPYRIGHT}", "print(1)"]),
    "tests/seeds": ("#!/bin/sh\necho\n", ["#!/bin/sh", f"# {LICENCE}", f"# {COPYRIGHT}", "echo"]),
    "CMakeLists.txt": ("project(x)\n", [f"# {LICENCE}", f"# {COPYRIGHT}", "project(x)"]),
    "web/index.html": ("<!doctype html>\n<html>\n",
                       ["<!doctype html>", f"<!-- {LICENCE} -->", f"<!-- {COPYRIGHT} -->",
                        "<html>"]),
    "ros/package.xml": ('<?xml version="1.0"?>\n<package/>\n',
                        ['<?xml version="1.0"?>', f"<!-- {LICENCE} -->", f"<!-- {COPYRIGHT} -->",
                         "<package/>"]),
    "web/page.css": ("body {}\n", [f"/* {LICENCE} */", f"/* {COPYRIGHT} */", "body {}"]),
    # An older form of the lines is replaced, not kept beside the new one.
    "lib/Old.cpp": (f"// SPDX-License-Identifier: MIT\nint x;\n",
                    [f"// {LICENCE}", f"// {COPYRIGHT}", "int x;"]),
    # Data and pages carry none.
    "examples/data/FT1.dat": ("Serial FT1\n", None),
    "docs/page.md": ("# A page\n", None),
    "tests/fuzz/corpus/load/abc": ("#!not a script\n", None),
}


@pytest.fixture
def tree(tmp_path):
    for name, (text, _) in FILES.items():
        path = tmp_path / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    subprocess.run(["git", "init", "-q", str(tmp_path)], check=True)
    subprocess.run(["git", "-C", str(tmp_path), "add", "-A"], check=True)
    return tmp_path


def test_the_script_finds_the_files_without_them_and_writes_them(tree):
    r = licence_lines("check", str(tree))
    assert r.returncode == 1
    named = {line.split(":")[0] for line in r.stdout.splitlines() if "no licence lines" in line}
    assert named == {name for name, (_, after) in FILES.items() if after is not None}

    assert licence_lines("write", str(tree)).returncode == 0
    for name, (before, after) in FILES.items():
        text = (tree / name).read_text()
        if after is None:
            assert text == before, name
        else:
            assert text.splitlines()[:len(after)] == after, name

    assert licence_lines("check", str(tree)).returncode == 0
    # Writing again changes nothing.
    snapshot = {name: (tree / name).read_text() for name in FILES}
    licence_lines("write", str(tree))
    assert snapshot == {name: (tree / name).read_text() for name in FILES}
