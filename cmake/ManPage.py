#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Writes the manual page of a program from its own --help, so that the two cannot differ.

help2man turns the program's --help into the page; then the examples keep their lines (help2man
would fill them into one paragraph), a COMMANDS section gives each command's own --help (with
--commands: `PROGRAM CMD --help`, and so on for the commands of a command), the EXAMPLES section
gains the examples a page of docs/ marks for it (--examples: its console blocks whose
`<!-- example: ... -->` line holds `man`, each after the paragraph that leads to it, with the
output the docs tests hold them to), and the page is compressed as Debian keeps manual pages,
without a timestamp, so that a rebuild changes nothing."""

import argparse
import gzip
import re
import subprocess
import sys

# "  name  description" lines of an option or a command in CLI11's help.
ITEM = re.compile(r"^  (\S(?:.*?\S)?)(?: {2,}(.*))?$")


def roff(text):
    """Text as roff: backslashes and dashes escaped, no line taken for a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def help_text(program, words):
    done = subprocess.run([program, *words, "--help"], capture_output=True, text=True, timeout=30,
                          stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        sys.exit(f"ManPage.py: {program} {' '.join(words)} --help failed: {done.stderr}")
    return done.stdout


def sections(text):
    """The help's lines by section ("" for the lines before the first "Name:" heading)."""
    found = {"": []}
    current = ""
    for line in text.splitlines():
        if re.fullmatch(r"[A-Z][A-Za-z ]*:", line):
            current = line[:-1]
            found[current] = []
        else:
            found[current].append(line)
    return found


def items(lines):
    """(name, description) of the "  name  description" lines up to the first blank line; a
    description that runs on to the next lines joins them."""
    out = []
    for line in lines:
        if not line.strip():
            if out:
                break
            continue
        match = ITEM.match(line)
        if match:
            out.append([match.group(1), match.group(2) or ""])
        elif line.startswith("   ") and out:
            out[-1][1] = (out[-1][1] + " " + line.strip()).strip()
    return out


def command_pages(program, name, words):
    """The COMMANDS section's part for `PROGRAM WORDS`, and for its own commands after it."""
    text = help_text(program, words)
    parts = sections(text)
    lead = [line for line in parts[""] if line.strip()]
    usage = next((line for line in lead if line.startswith("Usage:")), "")
    # Only the help of that very command: never the program's own again, which would not end.
    if not usage.startswith(f"Usage: {' '.join([name, *words])} "):
        sys.exit(f"ManPage.py: '{name} {' '.join(words)} --help' is not the help of a command")
    about = " ".join(line for line in lead if not line.startswith("Usage:"))
    page = [f'.SS "{roff(" ".join([name, *words]))}"']
    if about:
        page.append(roff(about))
    if usage:
        page += [".PP", "\\fB" + roff(usage[len("Usage:"):].strip()) + "\\fR"]
    for option, description in items(parts.get("Positionals", [])) + items(parts.get("Options", [])):
        if option.startswith("-h,--help"):
            continue
        flags, _, rest = option.partition(" ")
        page += [".TP", "\\fB" + roff(flags) + "\\fR" + (" " + roff(rest) if rest else ""),
                 roff(description)]
    for command, _ in items(parts.get("Subcommands", [])):
        page += command_pages(program, name, [*words, command])
    return page


def no_fill_examples(page):
    """The lines of the EXAMPLES section stay the lines they are."""
    lines = page.split("\n")
    out, inside = [], False
    for line in lines:
        if line.startswith(".SH"):
            if inside:
                out.append(".fi")
            inside = line.strip() == ".SH EXAMPLES"
            out.append(line)
            if inside:
                out.append(".nf")
            continue
        if inside and line in (".IP", ".PP"):
            continue
        out.append(line)
    if inside:
        out.append(".fi")
    return "\n".join(out)


def plain(text):
    """Markdown prose as plain text: links by their words, code without its marks."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    return text.replace("`", "")


def page_examples(markdown):
    """(paragraph, lines) of each console block of a docs page marked for the manual page."""
    lines = open(markdown, encoding="utf-8").read().splitlines()
    found = []
    for i, line in enumerate(lines):
        match = re.fullmatch(r"<!-- example: (.*) -->", line.strip())
        if not match or "man" not in [item.strip() for item in match.group(1).split(";")]:
            continue
        if i + 1 >= len(lines) or lines[i + 1].strip() != "```console":
            sys.exit(f"ManPage.py: {markdown}:{i + 1}: 'man' marks no console block")
        end = i + 2
        while end < len(lines) and lines[end] != "```":
            end += 1
        # The paragraph that leads to the block (or the heading right above it).
        stop = i
        while stop > 0 and not lines[stop - 1].strip():
            stop -= 1
        start = stop
        while start > 0 and lines[start - 1].strip() and not lines[start - 1].startswith("```"):
            start -= 1
        paragraph = " ".join(l.strip().lstrip("#").strip() for l in lines[start:stop])
        found.append((plain(paragraph), lines[i + 2:end]))
    if not found:
        sys.exit(f"ManPage.py: {markdown} marks no example for the manual page")
    return found


def examples_section(page, markdown):
    """The page with the marked examples of `markdown` at the end of its EXAMPLES section (made
    when the help has none)."""
    part = []
    for paragraph, block in page_examples(markdown):
        if paragraph:
            part += [".PP", roff(paragraph)]
        part += [".PP", ".nf", ".RS 4", *(roff(line) for line in block), ".RE", ".fi"]
    lines = page.split("\n")
    at = next((i for i, line in enumerate(lines) if line.strip() == ".SH EXAMPLES"), None)
    if at is None:
        return page + "\n" + "\n".join([".SH EXAMPLES", *part])
    end = next((i for i in range(at + 1, len(lines)) if lines[i].startswith(".SH")), len(lines))
    return "\n".join(lines[:end] + part + lines[end:])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--help2man", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--name", required=True, help="the page's one-line summary")
    parser.add_argument("--version", required=True)
    parser.add_argument("--output", required=True, help="the .gz file to write")
    parser.add_argument("--commands", action="store_true",
                        help="add a COMMANDS section of each command's own --help")
    parser.add_argument("--examples", help="a docs page whose examples marked 'man' the page gets")
    args = parser.parse_args()

    done = subprocess.run([args.help2man, "--no-info", "--no-discard-stderr", f"--name={args.name}",
                           f"--version-string={args.version}", args.program],
                          capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        sys.exit(f"ManPage.py: help2man failed: {done.stderr}")
    page = no_fill_examples(done.stdout)
    if args.commands:
        name = args.program.rsplit("/", 1)[-1]
        commands = []
        for command, _ in items(sections(help_text(args.program, []))["Subcommands"]):
            commands += command_pages(args.program, name, [command])
        section = "\n".join([".SH COMMANDS", "Each command's own options, as "
                             f"\\fB{roff(name)} COMMAND \\-\\-help\\fR shows them.", *commands])
        at = page.find("\n.SH EXAMPLES")
        page = page + "\n" + section if at < 0 else page[:at] + "\n" + section + page[at:]
    if args.examples:
        page = examples_section(page, args.examples)
    with open(args.output, "wb") as f:
        f.write(gzip.compress(page.rstrip("\n").encode() + b"\n", compresslevel=9, mtime=0))


if __name__ == "__main__":
    main()
