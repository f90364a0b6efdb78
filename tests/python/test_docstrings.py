# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The docstrings of brellix.Controller say what the C++ reference says: each member's docstring
names the same command lines as the description of the member in brellix/Controller.h (with the
description of its group there), so that neither can change what a member sends without the
other."""

import collections
import pathlib
import re

import brellix

SOURCE = pathlib.Path(__file__).resolve().parents[2]
HEADER = SOURCE / "brellix" / "include" / "brellix" / "Controller.h"
# A command line in quotes: up to eight letters, digits, commas, blanks and stars ("SB", "CD A",
# "dgn, 8", "MD*").
COMMAND = re.compile(r'"([A-Za-z][A-Za-z0-9*, ]{0,7})"')
DECLARATION = re.compile(r"^(?:static |virtual |explicit |const )*[\w:<>&*, ]*?\b([A-Za-z_]\w*)\(")


def header_commands():
    """The commands the header names for each member, by member name (both accessors of a
    property together)."""
    text = HEADER.read_text(encoding="utf-8")
    body = text.split(" Controller final", 1)[1].split(" private:", 1)[0].splitlines()
    found = collections.defaultdict(set)
    group, own = [], []
    in_group_text = False
    for line in body:
        stripped = line.strip()
        if stripped.startswith("/// @name"):
            group, in_group_text = [], True
            continue
        if stripped == "///@{":
            in_group_text = False
            continue
        if stripped == "///@}":
            group = []
            continue
        if stripped.startswith("///"):
            (group if in_group_text else own).append(stripped[3:])
            continue
        declaration = DECLARATION.match(stripped)
        if declaration:
            found[declaration.group(1)] |= set(COMMAND.findall(" ".join(group + own)))
        if stripped.endswith((";", "}")) or not stripped:
            own = []
    return found


def test_each_member_names_the_commands_its_cpp_description_names():
    differ = []
    for name, commands in sorted(header_commands().items()):
        member = brellix.Controller.__dict__.get(name)
        if member is None or name in ("Controller", "Supports"):
            continue
        said = set(COMMAND.findall(member.__doc__ or ""))
        if said != commands:
            differ.append(f"{name}: the header names {sorted(commands)}, Python {sorted(said)}")
    assert not differ, "\n".join(differ)


def test_the_comparison_sees_the_commands_of_both():
    commands = header_commands()
    assert commands["Bias"] == {"SB"} and commands["StartStreaming"] == {"QS"}
    assert {"DX", "TT", "ED", "DS"} <= commands["CountsPerForce"]
    assert "SB" in brellix.Controller.Bias.__doc__
