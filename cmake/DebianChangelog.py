#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Writes the Debian changelog of the package from CHANGELOG.md, so that the two cannot differ:
the entry of the project's version, its date, and its items as the entry's lines.

    DebianChangelog.py CHANGELOG.md VERSION MAINTAINER OUTPUT

Fails when CHANGELOG.md has no dated section for VERSION: a version is released with its
changes written down."""

import datetime
import email.utils
import re
import sys
import textwrap


def section(text, version):
    """(date, items) of the section "## [VERSION] - YYYY-MM-DD"."""
    heading = re.compile(r"^## \[" + re.escape(version) + r"\] - (\d{4}-\d\d-\d\d)\s*$", re.M)
    found = heading.search(text)
    if not found:
        sys.exit(f"DebianChangelog.py: CHANGELOG.md has no section '## [{version}] - DATE'")
    body = text[found.end():]
    following = re.search(r"^## ", body, re.M)
    body = body[:following.start()] if following else body
    items = []
    for line in body.splitlines():
        if line.startswith("- "):
            items.append(line[2:].strip())
        elif line.startswith("  ") and items:
            items[-1] += " " + line.strip()
    if not items:
        sys.exit(f"DebianChangelog.py: the section of {version} in CHANGELOG.md lists nothing")
    return datetime.date.fromisoformat(found.group(1)), items


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__.strip())
    changelog, version, maintainer, output = argv[1:]
    with open(changelog, encoding="utf-8") as f:
        date, items = section(f.read(), version)
    lines = [f"brellix ({version}) unstable; urgency=medium", ""]
    for item in items:
        # Debian's changelog is plain text: the Markdown's code marks go.
        plain = item.replace("`", "")
        lines += textwrap.wrap(plain, width=78, initial_indent="  * ", subsequent_indent="    ")
    noon = datetime.datetime(date.year, date.month, date.day, 12, 0, tzinfo=datetime.timezone.utc)
    lines += ["", f" -- {maintainer}  {email.utils.format_datetime(noon)}", ""]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv)
