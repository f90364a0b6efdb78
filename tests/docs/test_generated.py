# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The tables of the pages that programs print are what they print: the performance page shows
the benchmark table `make bench` wrote into bench/results/latest.md, from its heading row to the
line that tells the passes and the machine. (The reliability page's table is held to the fault
matrix by the fault tests themselves.)"""

from conftest import SOURCE


def bench_table(text):
    lines = text.splitlines()
    start = next((i for i, line in enumerate(lines) if line.startswith("| Figure |")), None)
    assert start is not None, "no table whose heading row starts with '| Figure |'"
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("Medians of")), None)
    assert end is not None, "no line 'Medians of ...' after the table"
    return lines[start:end + 1]


def test_the_performance_page_shows_the_last_benchmark_table():
    page = (SOURCE / "docs" / "performance.md").read_text(encoding="utf-8")
    written = (SOURCE / "bench" / "results" / "latest.md").read_text(encoding="utf-8")
    assert bench_table(page) == bench_table(written), \
        "docs/performance.md shows another table than bench/results/latest.md: copy it in"
