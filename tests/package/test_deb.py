# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The Debian package: cpack -G DEB from this build directory, what its control fields say,
lintian's verdict, and the programs and the module run from where dpkg-deb unpacked it."""

import datetime
import gzip
import re
import subprocess
import sys

import pytest

from conftest import BUILD, CPACK, DATA, SOURCE, VERSION, elf_dynamic, is_elf, loaded_objects, run

MODULE_FOLDER = "usr/lib/python3/dist-packages"


@pytest.fixture(scope="module")
def deb(tmp_path_factory):
    out = tmp_path_factory.mktemp("deb")
    run([CPACK, "-G", "DEB", "--config", BUILD / "CPackConfig.cmake", "-B", out])
    packages = sorted(out.glob("brellix_*.deb"))
    assert len(packages) == 1, sorted(out.iterdir())
    return packages[0]


@pytest.fixture(scope="module")
def unpacked(deb, tmp_path_factory):
    root = tmp_path_factory.mktemp("unpacked")
    run(["dpkg-deb", "-x", deb, root])
    return root


def field(deb, name):
    return run(["dpkg-deb", "-f", deb, name]).stdout.strip()


def test_the_control_fields_name_the_run_time_dependencies(deb):
    assert field(deb, "Package") == "brellix"
    assert field(deb, "Version") == VERSION
    depends = [d.strip() for d in field(deb, "Depends").split(",")]
    names = {d.split()[0] for d in depends}
    # From dpkg-shlibdeps: the serial port library, the C++ run-time; and the interpreter the
    # module was built for. The dashboard's web server (Boost.Beast) is built in: no library of
    # its own is needed at run time.
    assert {"libserialport0", "libstdc++6", "libc6", "python3"} <= names
    assert not any(n.startswith(("libcpp-httplib", "libboost")) for n in names), names
    version = f"{sys.version_info[0]}.{sys.version_info[1]}"
    assert f"python3 (>= {version})" in depends and f"python3 (<< {sys.version_info[0]}." \
        f"{sys.version_info[1] + 1})" in depends


def test_lintian_finds_no_error(deb):
    done = run(["lintian", "--fail-on", "error", "--no-tag-display-limit", deb], check=False,
               timeout=180)
    errors = [line for line in done.stdout.splitlines() if line.startswith("E:")]
    assert errors == [] and done.returncode == 0, done.stdout + done.stderr


def test_the_package_installs_under_usr_with_debians_documents(unpacked):
    for path in ("usr/bin/brellix", "usr/bin/brellix-sim", "usr/lib/libbrellix.so.0",
                 "usr/lib/libcalvex.so.0", "usr/share/man/man1/brellix.1.gz",
                 "usr/share/doc/brellix/copyright", "usr/share/doc/brellix/changelog.gz",
                 "usr/share/doc/brellix/LICENSE", "usr/share/doc/brellix/NOTICE",
                 "usr/share/doc/brellix/CHANGELOG.md", "usr/share/doc/brellix/README.md",
                 "usr/share/brellix/examples/data/FT16042.dat",
                 "usr/share/brellix/examples/data/sample.mot",
                 "usr/lib/cmake/Brellix/BrellixConfig.cmake", "usr/lib/pkgconfig/brellix.pc",
                 f"{MODULE_FOLDER}/brellix/__init__.pyi", f"{MODULE_FOLDER}/brellix/py.typed"):
        assert (unpacked / path).exists(), path
    # The dashboard page carries uPlot, whose licence the copyright file holds beside the
    # project's own; the licence and the changelog are the project's files as they are.
    doc = unpacked / "usr/share/doc/brellix"
    copyright_text = (doc / "copyright").read_text()
    assert "License: MIT" in copyright_text and "Leon Sorokin" in copyright_text
    assert "Copyright: 2026-2027 The Brellix authors\nLicense: Apache-2.0\n" in copyright_text
    assert "/usr/share/common-licenses/Apache-2.0" in copyright_text
    for name in ("LICENSE", "CHANGELOG.md"):
        assert (doc / name).read_bytes() == (SOURCE / name).read_bytes(), name
    # Stripped: the debugging information stays in the build.
    for path in (unpacked / "usr/bin/brellix", unpacked / "usr/lib/libbrellix.so.0"):
        sections = run(["readelf", "-S", "-W", path]).stdout
        assert ".debug_info" not in sections and ".symtab" not in sections, path


# The programs and the module run where dpkg-deb put them, not where dpkg would: their RUNPATHs
# ($ORIGIN/../lib) find the libraries in the same tree without LD_LIBRARY_PATH; the module's
# folder is not the interpreter's, so PYTHONPATH names it.
@pytest.mark.parametrize("args, expected", [
    (["--help"], "Usage: brellix [OPTIONS] [SUBCOMMAND]"),
    (["--version"], VERSION),
    (["--port", "sim:", "read"], "     0          60         -90         400         125         -50          20"),
    (["--port", "sim:", "--virtual-clock", "calibration", "verify", DATA / "FT12345.dat"], ""),
], ids=["help", "version", "read", "verify"])
def test_the_unpacked_command_runs(unpacked, args, expected):
    done = subprocess.run([unpacked / "usr/bin/brellix", *map(str, args)], capture_output=True,
                          text=True, stdin=subprocess.DEVNULL, timeout=60,
                          env={"PATH": "/usr/bin:/bin", "LC_ALL": "C", "LD_DEBUG": "files"})
    loaded = loaded_objects(done.stderr)
    assert str(unpacked / "usr/lib/libbrellix.so.0") in loaded, done.stderr[-2000:]
    assert expected in done.stdout
    if "verify" in args:
        # Fails (the simulator holds another calibration) only after libcalvex read the file.
        assert done.returncode == 1 and "Values don't match" in done.stderr
        assert str(unpacked / "usr/lib/libcalvex.so.0") in loaded
    else:
        assert done.returncode == 0, done.stderr[-2000:]


def test_the_unpacked_module_imports_and_reads_a_record(unpacked):
    modules = unpacked / MODULE_FOLDER
    script = ("import brellix; c = brellix.Controller(virtual_clock=True); c.OpenPort('sim:');"
              " c.QuickData(); print(brellix.__file__, c.Fx(), c.Tz(), brellix.version)")
    done = run([sys.executable, "-c", script], PYTHONPATH=modules)
    file, fx, tz, version = done.stdout.split()
    assert file.startswith(str(modules)) and (fx, tz) == ("60", "20")
    assert version == VERSION
    run([sys.executable, "-c", "import brellix"], PYTHONPATH=modules)


def test_the_debian_changelog_is_the_entry_of_this_version_in_changelog_md(unpacked):
    entry = gzip.decompress((unpacked / "usr/share/doc/brellix/changelog.gz").read_bytes()).decode()
    assert entry.startswith(f"brellix ({VERSION}) unstable; urgency=medium\n"), entry[:200]
    changelog = (SOURCE / "CHANGELOG.md").read_text(encoding="utf-8")
    date = re.search(r"^## \[" + re.escape(VERSION) + r"\] - (\d{4})-(\d\d)-(\d\d)$", changelog,
                     re.M)
    assert date, f"CHANGELOG.md has no dated section for {VERSION}"
    day = datetime.date(*map(int, date.groups()))
    assert day.strftime("%a, %d %b %Y 12:00:00 +0000") in entry
    # Each item of the version's section is a line of the entry (without its code marks).
    section = changelog[date.end():].split("\n## ", 1)[0]
    first_words = re.findall(r"^- (\S+ \S+)", section, re.M)
    listed = " ".join(entry.split())
    assert first_words and all(w.replace("`", "") in listed for w in first_words), first_words


def test_every_elf_file_of_the_package_finds_its_libraries_inside_it(unpacked):
    for path in sorted(p for p in unpacked.rglob("*") if p.is_file() and not p.is_symlink()):
        if is_elf(path):
            for tag, value in elf_dynamic(path):
                if tag in ("RUNPATH", "RPATH"):
                    assert value.startswith("$ORIGIN"), (path, value)
