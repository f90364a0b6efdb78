#!/usr/bin/env python3
"""Writes the manual page of a program from its own --help, so that the two cannot differ.

help2man turns the program's --help into the page; then the examples keep their lines (help2man
would fill them into one paragraph), a COMMANDS section gives each command's own --help (with
--commands: `PROGRAM CMD --help`, and so on for the commands of a command), and the page is
compressed as Debian keeps manual pages, without a timestamp, so that a rebuild changes
nothing."""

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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--help2man", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--name", required=True, help="the page's one-line summary")
    parser.add_argument("--version", required=True)
    parser.add_argument("--output", required=True, help="the .gz file to write")
    parser.add_argument("--commands", action="store_true",
                        help="add a COMMANDS section of each command's own --help")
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
    with open(args.output, "wb") as f:
        f.write(gzip.compress(page.rstrip("\n").encode() + b"\n", compresslevel=9, mtime=0))


if __name__ == "__main__":
    main()
