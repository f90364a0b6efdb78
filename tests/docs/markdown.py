# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The examples of the project's Markdown pages, read as the checks in this folder run them.

A page shows commands in fenced blocks:

- ```console: lines that start with "$ " are commands (a line that ends with a backslash goes on
  on the next line), and the lines after a command, up to the next one, are what it prints on
  standard output and standard error together. A line "..." stands for any number of lines; a
  line "^C" is where Ctrl-C is pressed: the command runs until what comes before it has been
  printed and is then interrupted.
- ```sh: commands shown without their output, one a line; "#" starts a comment.
- ```pycon: an interactive Python session (">>> " and "... " lines), run as a doctest.

An HTML comment on the line before a block's fence says how its commands are to be run, in
items split by ";":

    <!-- example: sim /dev/ttyUSB0 --loaded; env BRELLIX_PORT=/dev/ttyUSB0 -->

- `sim NAME [OPTIONS]`: brellix-sim with OPTIONS serves on a new pseudo-terminal for the block,
  and NAME stands for that pseudo-terminal in the commands and in their output;
- `tcp HOST:PORT [OPTIONS]`: the same on a TCP port;
- `port NUMBER`: the TCP port NUMBER stands for a free one the check picks, in the commands and in
  their output (so that checks running at once never meet on one port);
- `env NAME=VALUE`: the block's commands see that variable;
- `vary REGEX`: what matches REGEX differs from run to run (beside the times, rates, dates and
  tokens that always do) and is not compared;
- `any order`: each command's lines may come in another order;
- `instead TEXT => OTHER`: the check runs OTHER where the page shows TEXT (a dashboard on a free
  port instead of the page's fixed one);
- `machine COMMAND`: what COMMAND prints depends on the machine (its serial ports): only its exit
  status is checked;
- `files`: the block holds the text of a file (a ```make or ```cpp block beside it) and no
  commands;
- `man`: the block is one of the EXAMPLES of the program's manual page (cmake/ManPage.py);
- `not run: REASON`: the commands need what a check cannot have (root, a real adapter pulled
  out); they are checked to name real programs, make targets and files only.

The README's quick start stands between `<!-- quick start -->` and `<!-- end of the quick
start -->`: its blocks run one after another in one shell of a fresh clone.
"""

import dataclasses
import pathlib
import re

DIRECTIVE = re.compile(r"^<!-- example: (.*) -->$")
QUICK_START_BEGIN = "<!-- quick start -->"
QUICK_START_END = "<!-- end of the quick start -->"


@dataclasses.dataclass
class Command:
    text: str  # as a shell reads it, continuation lines included
    line: int  # where it stands in the page, from 1
    output: list = dataclasses.field(default_factory=list)  # the lines the page shows


@dataclasses.dataclass
class Block:
    page: pathlib.Path
    line: int  # the line of the opening fence, from 1
    language: str
    text: str
    directives: list
    quick_start: bool
    commands: list = dataclasses.field(default_factory=list)

    @property
    def name(self):
        return f"{self.page.name}:{self.line}"

    def directive(self, word):
        """The values of every directive item that starts with `word`."""
        return [item[len(word):].strip() for item in self.directives
                if item == word or item.startswith(word + " ")]


def read_directives(line):
    match = DIRECTIVE.match(line.strip())
    if not match:
        return []
    return [item.strip() for item in match.group(1).split(";") if item.strip()]


def console_commands(lines, first_line):
    commands = []
    continued = False
    for offset, line in enumerate(lines):
        if continued:
            commands[-1].text += "\n" + line
            continued = line.endswith("\\")
        elif line.startswith("$ "):
            commands.append(Command(line[2:], first_line + offset))
            continued = line.endswith("\\")
        elif commands:
            commands[-1].output.append(line)
        elif line.strip():
            raise ValueError(f"line {first_line + offset}: output before the first command")
    return commands


def shell_commands(lines, first_line):
    commands = []
    continued = False
    for offset, line in enumerate(lines):
        if continued:
            commands[-1].text += "\n" + line
        elif line.strip() and not line.lstrip().startswith("#"):
            commands.append(Command(line, first_line + offset))
        else:
            continue
        continued = line.endswith("\\")
    return commands


def blocks(page):
    """Every fenced block of a page, in order."""
    page = pathlib.Path(page)
    lines = page.read_text(encoding="utf-8").splitlines()
    found = []
    quick_start = False
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.strip() == QUICK_START_BEGIN:
            quick_start = True
        elif line.strip() == QUICK_START_END:
            quick_start = False
        if not line.startswith("```"):
            i += 1
            continue
        language = line[3:].strip()
        start = i
        i += 1
        body = []
        while i < len(lines) and lines[i] != "```":
            body.append(lines[i])
            i += 1
        if i == len(lines):
            raise ValueError(f"{page}:{start + 1}: a block that does not end")
        directives = read_directives(lines[start - 1]) if start > 0 else []
        block = Block(page, start + 1, language, "\n".join(body) + "\n", directives, quick_start)
        if "files" not in directives:
            if language == "console":
                block.commands = console_commands(body, start + 2)
            elif language == "sh":
                block.commands = shell_commands(body, start + 2)
        found.append(block)
        i += 1
    return found


def pages(root):
    """The README and every page under docs/."""
    root = pathlib.Path(root)
    return [root / "README.md"] + sorted((root / "docs").glob("*.md"))


def links(page):
    """(line, target) of every relative link of a page: [text](target) and images."""
    found = []
    inside_block = False
    for number, line in enumerate(pathlib.Path(page).read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("```"):
            inside_block = not inside_block
            continue
        if inside_block:
            continue
        # Code spans hold no links.
        line = re.sub(r"`[^`]*`", "", line)
        for target in re.findall(r"\]\(([^)\s]+)\)", line):
            if not re.match(r"^[a-z]+:", target):
                found.append((number, target))
    return found


def anchors(page):
    """The anchors of a page's headings, as the usual Markdown renderers make them."""
    found = set()
    inside_block = False
    for line in pathlib.Path(page).read_text(encoding="utf-8").splitlines():
        if line.startswith("```"):
            inside_block = not inside_block
        elif not inside_block and line.startswith("#"):
            title = line.lstrip("#").strip().lower()
            title = re.sub(r"[^\w\- ]", "", title)
            found.add(title.replace(" ", "-"))
    return found
