# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Every option, command and setting the programs offer has its place in the pages: what
`brellix --help` and `brellix-sim --help` list is named on the page about it."""

import re
import subprocess

import pytest

from conftest import BUILD, SOURCE


def help_text(program, *words):
    done = subprocess.run([str(BUILD / "bin" / program), *words, "--help"], capture_output=True,
                          text=True, timeout=30, stdin=subprocess.DEVNULL)
    assert done.returncode == 0, done.stderr
    return done.stdout


def section(text, heading):
    """The "  name  description" lines under a heading of a help text, up to a blank line."""
    lines = text.split(heading, 1)[1].splitlines()[1:]
    out = []
    for line in lines:
        if not line.strip():
            break
        out.append(line)
    return out


def options(lines):
    """The long options of option lines ("  -p,--port TEXT  ...": --port)."""
    found = []
    for line in lines:
        match = re.match(r"^\s+(?:-\w,)?(--[\w-]+)", line)
        if match and match.group(1) != "--help":
            found.append(match.group(1))
    return found


def page(name):
    return (SOURCE / "docs" / name).read_text(encoding="utf-8")


def test_every_global_option_command_and_setting_of_brellix_is_on_the_cli_page():
    text = help_text("brellix")
    cli = page("cli.md")
    named = options(section(text, "Options:"))
    named += [line.split()[0] for line in section(text, "Subcommands:")]
    named += [line.split()[0] for line in section(text, "Settings (get NAME..., set NAME VALUE):")]
    missing = [n for n in named if f"`{n}" not in cli]
    assert not missing, f"cli.md names no {', '.join(missing)}"


@pytest.mark.parametrize("command", ["stream", "read", "watch", "dashboard", "flash",
                                     "calibration download"])
def test_the_options_of_a_command_are_on_its_page(command):
    where = page("dashboard.md") if command == "dashboard" else page("cli.md")
    missing = [o for o in options(section(help_text("brellix", *command.split()), "Options:"))
               if o not in where]
    assert not missing, f"brellix {command}: the page names no {', '.join(missing)}"


def test_every_option_of_the_simulator_is_on_its_page():
    simulator = page("simulator.md")
    missing = [o for o in options(section(help_text("brellix-sim"), "Options:"))
               if f"`{o}" not in simulator]
    # The same options as sim: items, as brellix --help lists them (and those of the port alone,
    # named as the port takes them: `state=FILE`).
    items = [re.match(r"^\s+([\w-]+)", line).group(1)
             for line in section(help_text("brellix"), "Simulator options:")]
    missing += [f"sim:{i}" for i in items
                if not any(f"`{form}" in simulator for form in (f"--{i}", f"{i}=", f"{i}`"))]
    assert not missing, f"simulator.md names no {', '.join(missing)}"
