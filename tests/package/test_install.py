# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""`cmake --install` into a temporary prefix, and what others build and run against it: a CMake
project with find_package(Brellix), a make project with pkg-config, and the example script
with the installed Python module. Each outside program opens the installed brellix-sim on a
pseudo-terminal and reads a record.

The install is made from this test run's build directory (a fresh one in CI, which builds a
clean clone), so that the test costs an install and two small builds, not a build of the
whole project."""

import os
import re
import sys

import pytest

from conftest import (BUILD, CMAKE, COUNTS_PER_FORCE, COUNTS_PER_TORQUE, CXX, DATA, MAJOR, MINOR,
                      PATCH, POWER_ON_RECORD, SOURCE, VERSION, elf_dynamic, is_elf,
                      loaded_objects, run)

PYTHON_FOLDER = "lib/python3/dist-packages"
MODULE = "brellix" + __import__("sysconfig").get_config_var("EXT_SUFFIX")


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    root = tmp_path_factory.mktemp("prefix")
    run([CMAKE, "--install", BUILD, "--prefix", root])
    return root


def record_line(values):
    return "status 0  " + "  ".join(f"{axis} {v}" for axis, v in
                                    zip(("FX", "FY", "FZ", "TX", "TY", "TZ"), values))


@pytest.mark.parametrize("path", [
    "bin/brellix", "bin/brellix-sim",
    "lib/libbrellix.so", "lib/libcalvex.so", "lib/libbrellix-c.so",
    "include/brellix/Controller.h", "include/calvex/CalvexWriter.h", "include/brellix/brellix.h",
    "include/automation/Error.h", "include/automation/Creation.h",
    "lib/cmake/Brellix/BrellixConfig.cmake", "lib/cmake/Brellix/BrellixConfigVersion.cmake",
    "lib/cmake/Brellix/BrellixTargets.cmake",
    "lib/pkgconfig/brellix.pc", "lib/pkgconfig/calvex.pc", "lib/pkgconfig/brellix-c.pc",
    "lib/pkgconfig/brellix-sim.pc",
    "lib/libbrellix_sim_port.a", "lib/libbrellix_sim_model.a", "include/sim/SimBackend.h",
    "share/man/man1/brellix.1.gz", "share/man/man1/brellix-sim.1.gz",
    f"{PYTHON_FOLDER}/{MODULE}",
    f"{PYTHON_FOLDER}/brellix/__init__.pyi", f"{PYTHON_FOLDER}/brellix/sim.pyi",
    f"{PYTHON_FOLDER}/brellix/py.typed",
    "share/brellix/examples/read_record.cpp", "share/brellix/examples/cmake/CMakeLists.txt",
    "share/brellix/examples/mean_per_axis.py",
    "share/brellix/examples/data/FT2003.dat", "share/brellix/examples/data/FT16042.dat",
    "share/brellix/examples/data/sample.mot", "share/brellix/examples/data/run.csv",
    "share/doc/brellix/LICENSE", "share/doc/brellix/CHANGELOG.md",
])
def test_the_tree_holds(prefix, path):
    assert (prefix / path).exists(), sorted(str(p.relative_to(prefix)) for p in prefix.rglob("*"))


@pytest.mark.parametrize("library", ["brellix", "calvex", "brellix-c"])
def test_each_library_carries_its_soname_and_its_links(prefix, library):
    lib = prefix / "lib"
    assert os.readlink(lib / f"lib{library}.so") == f"lib{library}.so.{MAJOR}"
    assert os.readlink(lib / f"lib{library}.so.{MAJOR}") == f"lib{library}.so.{VERSION}"
    assert ("SONAME", f"lib{library}.so.{MAJOR}") in elf_dynamic(lib / f"lib{library}.so.{VERSION}")


def test_every_installed_header_compiles_with_only_the_installed_ones(prefix, tmp_path):
    include = prefix / "include"
    headers = sorted(str(h.relative_to(include)) for h in include.rglob("*.h"))
    assert "brellix/Controller.h" in headers and "automation/Creation.h" in headers
    source = tmp_path / "all_headers.cpp"
    source.write_text("".join(f"#include <{h}>\n" for h in headers))
    run([CXX, "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Werror", f"-I{include}",
         source])


@pytest.mark.parametrize("standard", [None, "-std=c++17", "-std=gnu++14"],
                         ids=["the compiler's default", "c++17", "gnu++14"])
def test_an_older_standard_is_told_which_one_the_headers_need(prefix, tmp_path, standard):
    source = tmp_path / "older.cpp"
    source.write_text("#include <brellix/Controller.h>\n#include <calvex/CalvexWriter.h>\n")
    done = run([CXX, *([standard] if standard else []), "-fsyntax-only", f"-I{prefix / 'include'}",
                source], check=False)
    assert done.returncode != 0
    errors = [line for line in done.stderr.splitlines() if "error:" in line]
    # The first error says what to do, before anything deep in the headers fails.
    assert errors and "need C++20: compile with -std=c++20" in errors[0], done.stderr


def test_a_program_with_the_simulator_reads_a_record_from_sim(prefix, tmp_path):
    """Brellix::sim: the simulated controller inside a program built against the install."""
    (tmp_path / "CMakeLists.txt").write_text(
        "cmake_minimum_required(VERSION 3.16)\nproject(with_sim LANGUAGES CXX)\n"
        "find_package(Brellix 0.1 REQUIRED)\nadd_executable(with_sim with_sim.cpp)\n"
        "target_link_libraries(with_sim PRIVATE Brellix::brellix Brellix::sim)\n")
    (tmp_path / "with_sim.cpp").write_text(
        "#include <brellix/Controller.h>\n#include <sim/SimBackend.h>\n#include <cstdio>\n"
        "int main() {\n  brellix::sim::RegisterSimBackend();\n  brellix::Controller c;\n"
        "  c.OpenPort(\"sim:\");\n  c.QuickData();\n"
        "  std::printf(\"%d %d %d\\n\", c.SensorDataRecord(0), c.Fx(), c.Tz());\n}\n")
    build = tmp_path / "build"
    run([CMAKE, "-S", tmp_path, "-B", build, f"-DCMAKE_PREFIX_PATH={prefix}",
         f"-DCMAKE_CXX_COMPILER={CXX}"])
    run([CMAKE, "--build", build])
    done = run([build / "with_sim"])
    status, fx, tz = (int(v) for v in done.stdout.split())
    assert (status, fx, tz) == (0, POWER_ON_RECORD[0], POWER_ON_RECORD[5])


def test_no_installed_file_points_into_the_build_or_source_tree(prefix):
    """Installed programs and libraries find each other through RUNPATHs relative to their own
    folder; the package files name their prefix relative to themselves."""
    runpaths = {}
    for path in sorted(p for p in prefix.rglob("*") if p.is_file() and not p.is_symlink()):
        if is_elf(path):
            paths = [v for tag, v in elf_dynamic(path) if tag in ("RUNPATH", "RPATH")]
            runpaths[str(path.relative_to(prefix))] = paths
            for entry in paths:
                for folder in entry.split(":"):
                    assert folder.startswith("$ORIGIN"), (path, entry)
        elif path.suffix in (".cmake", ".pc", ".h"):
            text = path.read_text()
            assert str(BUILD) not in text and str(SOURCE) not in text, path
    assert runpaths["bin/brellix"] == ["$ORIGIN/../lib"]
    assert runpaths[f"{PYTHON_FOLDER}/{MODULE}"] == ["$ORIGIN/../.."]
    # libbrellix finds libcalvex in its own folder without any; libbrellix-c, which links both,
    # finds them beside itself.
    assert runpaths[f"lib/libbrellix.so.{VERSION}"] == []
    assert runpaths[f"lib/libbrellix-c.so.{VERSION}"] == ["$ORIGIN"]


def rendered_manual_page(path):
    return run(["man", "-l", "-P", "cat", path], MANWIDTH="200").stdout


def options_of(help_text):
    return set(re.findall(r"(?<![\w-])--[a-z][a-z-]+", help_text))


def test_the_manual_page_is_made_of_the_help(prefix):
    page = rendered_manual_page(prefix / "share/man/man1/brellix.1.gz")
    help_text = run([prefix / "bin/brellix", "--help"]).stdout
    listed = help_text.split("Subcommands:")[1].split("\n\n")[0]
    commands = re.findall(r"^  ([a-z][a-z-]+) {2,}", listed, re.M)
    assert {"--port", "--json", "--virtual-clock"} <= options_of(help_text)
    assert "calibration" in commands
    assert [o for o in sorted(options_of(help_text)) if o not in page] == []
    assert [c for c in commands if f"brellix {c}" not in page] == []
    assert page.startswith("BRELLIX(1)") and f"brellix {VERSION}" in page
    # The examples keep their lines.
    assert "\n       brellix ports\n       brellix --port /dev/ttyUSB0 info\n" in page


@pytest.mark.parametrize("program, page_name", [("brellix", "cli.md"),
                                                ("brellix-sim", "simulator.md")])
def test_the_manual_pages_show_the_examples_their_docs_page_marks(prefix, program, page_name):
    """Each example docs/ marks for the manual page is in its EXAMPLES section, line by line as
    the page shows it (with its output, which the docs tests hold to the program's)."""
    page = rendered_manual_page(prefix / f"share/man/man1/{program}.1.gz")
    examples = page.split("\nEXAMPLES\n", 1)[1]
    source = (SOURCE / "docs" / page_name).read_text(encoding="utf-8").split("\n")
    marked = [i for i, line in enumerate(source)
              if line.startswith("<!-- example:") and "man" in line.split(":", 1)[1].replace(
                  "-->", "").replace(";", " ").split()]
    assert marked, page_name
    for at in marked:
        end = source.index("```", at + 2)
        for line in source[at + 2:end]:
            assert line.rstrip() in examples, f"{program}(1) lacks the example line {line!r}"


@pytest.mark.parametrize("command", [["read"], ["stream"], ["set"], ["frame", "select"],
                                     ["calibration", "download"], ["flash"], ["dashboard"]],
                         ids=" ".join)
def test_the_manual_page_tells_each_commands_options(prefix, command):
    page = rendered_manual_page(prefix / "share/man/man1/brellix.1.gz")
    own = run([prefix / "bin/brellix", *command, "--help"]).stdout
    section = page.split(f"   brellix {' '.join(command)}\n", 1)[1].split("\n   brellix ", 1)[0]
    usage = re.search(r"^Usage: (.*)$", own, re.M).group(1)
    assert usage in section
    # Its options; the footer's global options are the page's own, above.
    options = options_of(own.split("Global options (")[0]) - {"--help"}
    assert [o for o in sorted(options) if o not in section] == []


@pytest.mark.parametrize("install_prefix, folder", [
    ("/usr/local", f"lib/python{sys.version_info[0]}.{sys.version_info[1]}/dist-packages"),
    ("/usr", "lib/python3/dist-packages"),
])
def test_the_module_goes_where_debian_python_looks_for_the_prefix(tmp_path, install_prefix, folder):
    run([CMAKE, "--install", BUILD, "--prefix", install_prefix], DESTDIR=tmp_path)
    installed = tmp_path / install_prefix.lstrip("/") / folder / MODULE
    assert installed.is_file(), sorted(str(p) for p in tmp_path.rglob("brellix*.so"))
    found = run([sys.executable, "-c", "import site; print('\\n'.join(site.getsitepackages()))"])
    assert f"{install_prefix}/{folder}" in found.stdout.split()


def test_a_cmake_project_builds_with_find_package_and_reads_a_record(prefix, tmp_path, simulator):
    build = tmp_path / "build"
    run([CMAKE, "-S", SOURCE / "examples/cmake", "-B", build, f"-DCMAKE_PREFIX_PATH={prefix}",
         f"-DCMAKE_CXX_COMPILER={CXX}"])
    run([CMAKE, "--build", build])
    sim = simulator(prefix / "bin/brellix-sim")

    # No LD_LIBRARY_PATH: the program finds libbrellix through the run path CMake gave it, and
    # libbrellix loads libcalvex from beside itself to read the calibration file.
    calfile = DATA / "FT12345.dat"
    needed = [v for tag, v in elf_dynamic(build / "read_record") if tag == "NEEDED"]
    assert "libbrellix.so.0" in needed and "libcalvex.so.0" not in needed
    done = run([build / "read_record", sim.port, calfile], LD_DEBUG="files")
    lines = done.stdout.splitlines()
    assert lines[0] == record_line(POWER_ON_RECORD)
    assert lines[1].startswith(f"{calfile}: the controller holds another calibration (Values don't match.")
    loaded = loaded_objects(done.stderr)
    assert str(prefix / "lib/libbrellix.so.0") in loaded
    assert str(prefix / "lib/libcalvex.so.0") in loaded, loaded
    assert not any(str(BUILD) in o for o in loaded), loaded

    done = run([build / "calfile_info", calfile])
    assert done.stdout == "serial number FT12345, 40 counts per N, 1000 counts per N-m\n"


@pytest.mark.parametrize("version, found", [(f"{MAJOR}.{MINOR}", True), (VERSION, True),
                                            (f"{MAJOR}.{MINOR + 1}", False),
                                            (f"{MAJOR + 1}.0", False)])
def test_find_package_takes_the_versions_of_the_same_minor_one(prefix, tmp_path, version, found):
    (tmp_path / "CMakeLists.txt").write_text(
        "cmake_minimum_required(VERSION 3.16)\nproject(version_check LANGUAGES CXX)\n"
        f"find_package(Brellix {version} REQUIRED)\n"
        "foreach(t Brellix::brellix Brellix::calvex)\n"
        "  if(NOT TARGET ${t})\n    message(FATAL_ERROR \"no ${t}\")\n  endif()\nendforeach()\n")
    done = run([CMAKE, "-S", tmp_path, "-B", tmp_path / "build", f"-DCMAKE_PREFIX_PATH={prefix}",
                f"-DCMAKE_CXX_COMPILER={CXX}"], check=False)
    assert (done.returncode == 0) == found, done.stderr
    if not found:
        assert "considered but not accepted" in done.stderr and f"version: {VERSION}" in done.stderr


def test_a_make_project_builds_with_pkg_config_and_reads_a_record(prefix, tmp_path, simulator):
    pkgconfig = prefix / "lib/pkgconfig"
    versions = run(["pkg-config", "--modversion", "brellix", "calvex"], PKG_CONFIG_PATH=pkgconfig)
    assert versions.stdout.split() == [VERSION, VERSION]
    run(["make", "-C", tmp_path, "-f", SOURCE / "examples/pkg-config/Makefile", f"CXX={CXX}"],
        PKG_CONFIG_PATH=pkgconfig)
    sim = simulator(prefix / "bin/brellix-sim")
    # pkg-config gives no run path: a program built so finds libraries installed outside the
    # loader's own folders (this temporary prefix) through LD_LIBRARY_PATH.
    lib = prefix / "lib"
    done = run([tmp_path / "read_record", sim.port], LD_LIBRARY_PATH=lib)
    assert done.stdout == record_line(POWER_ON_RECORD) + "\n"
    done = run([tmp_path / "calfile_info", DATA / "FT12345.dat"], LD_LIBRARY_PATH=lib)
    assert done.stdout.startswith("serial number FT12345,")


def test_the_c_example_builds_with_pkg_config_and_reads_forces(prefix, tmp_path, simulator):
    pkgconfig = prefix / "lib/pkgconfig"
    version = run(["pkg-config", "--modversion", "brellix-c"], PKG_CONFIG_PATH=pkgconfig)
    assert version.stdout.split() == [VERSION]
    run(["make", "-C", tmp_path, "-f", SOURCE / "examples/c/Makefile",
         "CFLAGS=-O2 -Wall -Wextra -Werror -std=c99 -pedantic"], PKG_CONFIG_PATH=pkgconfig)
    sim = simulator(prefix / "bin/brellix-sim")
    # libbrellix-c is found through LD_LIBRARY_PATH, libbrellix and libcalvex beside it.
    done = run([tmp_path / "forces", sim.port, "20"], LD_LIBRARY_PATH=prefix / "lib")
    first, mean = done.stdout.splitlines()
    assert first == ("status 0  FX 1.500 N  FY -2.250 N  FZ 10.000 N  TX 0.125 N-m  TY -0.050 N-m"
                     "  TZ 0.020 N-m")
    assert mean.startswith("mean of 20 records  FX 1.500  FY -2.250  FZ 10.000")


def test_the_example_script_prints_the_mean_of_1000_records(prefix, simulator):
    sim = simulator(prefix / "bin/brellix-sim")
    # A prefix other than /usr and /usr/local is not among the interpreter's own folders.
    modules = prefix / PYTHON_FOLDER
    done = run([sys.executable, SOURCE / "examples/mean_per_axis.py", sim.port],
               PYTHONPATH=modules)
    lines = done.stdout.splitlines()
    assert lines[0] == "mean of 1000 records"
    expected = [v / COUNTS_PER_FORCE for v in POWER_ON_RECORD[:3]] + \
               [v / COUNTS_PER_TORQUE for v in POWER_ON_RECORD[3:]]
    for line, axis, value, units in zip(lines[1:], ("FX", "FY", "FZ", "TX", "TY", "TZ"), expected,
                                        ["N"] * 3 + ["N-m"] * 3):
        assert line.split() == [axis, f"{value:.4f}", units]
    where = run([sys.executable, "-c", "import brellix; print(brellix.__file__)"],
                PYTHONPATH=modules)
    assert where.stdout.strip() == str(modules / MODULE)


def test_a_type_checker_reads_the_installed_stubs(prefix, tmp_path):
    """mypy finds the stubs beside the installed module (their py.typed marker says to read
    them): the example script checks strictly, and a value of the wrong type is told."""
    modules = prefix / PYTHON_FOLDER
    wrong = tmp_path / "wrong.py"
    wrong.write_text("import brellix\n\nfirmware: int = brellix.Controller().FirmwareVersion()\n")
    mypy = [sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir",
            tmp_path / "cache"]
    run([*mypy, SOURCE / "examples/mean_per_axis.py"], PYTHONPATH=modules)
    done = run([*mypy, wrong], check=False, PYTHONPATH=modules)
    assert done.returncode == 1, done.stdout + done.stderr
    assert 'expression has type "float", variable has type "int"' in done.stdout


def test_the_installed_sample_files_serve_the_installed_command(prefix):
    """What the pages do with the sample files works with the installed ones: each calibration
    file downloads into its generation of controller and verifies, the microcode file checks."""
    data = prefix / "share/brellix/examples/data"
    brellix = prefix / "bin/brellix"
    for port, name in (("sim:firmware=5.20", "FT2003.dat"), ("sim:loaded", "FT16042.dat")):
        done = run([brellix, "--port", port, "--virtual-clock", "calibration", "download",
                    data / name])
        assert f"{name} downloaded and verified" in done.stderr, done.stderr
    done = run([brellix, "flash", "--check", data / "sample.mot"])
    assert "22 data records, 2 blocks in the order written" in done.stderr, done.stderr


@pytest.mark.parametrize("example, page", [("read_record.cpp", "library.md"),
                                           ("cmake/CMakeLists.txt", "library.md"),
                                           ("pkg-config/Makefile", "library.md"),
                                           ("mean_per_axis.py", "python.md")])
def test_the_pages_show_the_examples_these_tests_build(example, page):
    """The examples of the pages are the files built and run above, as they are."""
    text = (SOURCE / "examples" / example).read_text()
    assert "\n" + text + "```\n" in (SOURCE / "docs" / page).read_text()


def test_the_c_header_declares_the_version_cmake_gives():
    """The C interface's header spells its version out for C programs, which have no CMake to ask:
    it must be the version of project() in CMakeLists.txt, the one every other reader takes."""
    header = (SOURCE / "brellix/c/include/brellix/brellix.h").read_text(encoding="utf-8")
    macros = dict(re.findall(r"^#define BRELLIX_VERSION_(MAJOR|MINOR|PATCH|TEXT) (\S+)$", header,
                             re.M))
    assert macros == {"MAJOR": str(MAJOR), "MINOR": str(MINOR), "PATCH": str(PATCH),
                      "TEXT": f'"{VERSION}"'}, macros
