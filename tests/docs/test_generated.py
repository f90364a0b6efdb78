"""The tables of the pages that programs print are what they print: the performance page holds
the benchmark table `make bench` wrote. (The reliability page's table is held to the fault
matrix by the fault tests themselves.)"""

from conftest import SOURCE

BEGIN = "<!-- bench table: bench/results/latest.md, written by make bench -->\n"
END = "<!-- end of the bench table -->"


def test_the_performance_page_shows_the_last_benchmark_table():
    page = (SOURCE / "docs" / "performance.md").read_text(encoding="utf-8")
    assert BEGIN in page and END in page, "performance.md has lost the markers of its table"
    shown = page.split(BEGIN, 1)[1].split(END, 1)[0]
    written = (SOURCE / "bench" / "results" / "latest.md").read_text(encoding="utf-8")
    assert shown.strip() == written.strip(), \
        "performance.md shows another table than bench/results/latest.md: copy it in"
