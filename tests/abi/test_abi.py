# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The libraries' recorded ABI (abi/*.abi, checked by scripts/abi).

The libraries of this build must keep what the record holds. That the check can fail at all is
shown on copies of libcalvex and libbrellix-c built here from changed sources, exactly as the
build compiles them (from its compile_commands.json, without optimisation, which changes no
type): an addition passes, and so does a field added to the implementation, which no installed
header shows; a field added to the public class, or a member taken from it, fails. For the C
interface: a new function and a field of a handle's hidden state pass, a field added to a result
structure or a function taken away fails."""

import concurrent.futures
import json
import os
import pathlib
import re
import shlex
import shutil
import subprocess

import pytest

BUILD = pathlib.Path(os.environ["BRELLIX_BUILD_DIR"])
SOURCE = pathlib.Path(os.environ["BRELLIX_SOURCE_DIR"])
CALVEX_OBJECTS = [pathlib.Path(p) for p in os.environ["BRELLIX_CALVEX_OBJECTS"].split(":")]
CALVEX_LIBRARY = pathlib.Path(os.environ["BRELLIX_CALVEX_LIBRARY"])
C_OBJECTS = [pathlib.Path(p) for p in os.environ["BRELLIX_C_OBJECTS"].split(":")]
C_LIBRARY = pathlib.Path(os.environ["BRELLIX_C_LIBRARY"])
# What libbrellix-c links besides its own objects, in the build's order.
C_LINKED = [pathlib.Path(p) for p in os.environ["BRELLIX_C_LINKED"].split(":")]
ABI = SOURCE / "scripts" / "abi"


def run(args, **kwargs):
    return subprocess.run([str(a) for a in args], stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=120, **kwargs)


def check(*args):
    done = run([ABI, "check", *args])
    return done.returncode, done.stdout + done.stderr


@pytest.mark.parametrize("library", ["brellix", "calvex", "brellix-c"])
def test_the_built_library_keeps_its_recorded_abi(library):
    rc, report = check("--library", BUILD / "lib" / f"lib{library}.so",
                       "--record", SOURCE / "abi" / f"lib{library}.abi")
    assert rc == 0, report
    assert f"lib{library}.so.0 keeps the ABI of abi/lib{library}.abi" in report


def test_the_record_shows_no_private_state():
    """The implementations are known to the record by name only; their fields are no part of it."""
    records = {name: (SOURCE / "abi" / f"lib{name}.abi").read_text()
               for name in ("brellix", "calvex")}
    for name, impl in (("brellix", "ControllerImpl"), ("calvex", "CalvexWriterImpl")):
        declarations = re.findall(rf"<class-decl name='{impl}'[^>]*>", records[name])
        assert declarations, impl
        assert all("is-declaration-only='yes'" in d for d in declarations), declarations
    # The public classes hold one pointer beside their table of virtual functions.
    for name, cls in (("brellix", "Controller"), ("calvex", "CalvexWriter")):
        sizes = set(re.findall(rf"<class-decl name='{cls}' size-in-bits='(\d+)'", records[name]))
        assert sizes == {"128"}, (cls, sizes)


# Each change: (file under calvex/, text that stands there once, what it becomes).
IMPL_FIELD = ("CalvexWriterImpl.h", "  std::array<double, 6> axisRange{};\n",
              "  std::array<double, 6> axisRange{};\n  std::array<double, 16> addedValues{};\n")
NEW_MEMBER = [
    ("include/calvex/CalvexWriter.h", "\n private:\n",
     "\n  std::int16_t GaugeCount() const;\n\n private:\n"),
    ("CalvexWriterFacade.cpp", "\n}  // namespace calvex",
     "\nstd::int16_t CalvexWriter::GaugeCount() const { return impl->NumGages(); }\n"
     "\n}  // namespace calvex"),
]
PUBLIC_FIELD = ("include/calvex/CalvexWriter.h", "  std::unique_ptr<CalvexWriterImpl> impl;\n",
                "  std::unique_ptr<CalvexWriterImpl> impl;\n  double addedValue = 0.0;\n")
NO_COPY = [
    ("include/calvex/CalvexWriter.h", "  CalvexWriter(const CalvexWriter& other);\n", ""),
    ("CalvexWriterFacade.cpp", "CalvexWriter::CalvexWriter(const CalvexWriter& other)\n"
     "    : impl(std::make_unique<CalvexWriterImpl>(*other.impl)) {}\n", ""),
]

CASES = [
    pytest.param([IMPL_FIELD, *NEW_MEMBER], True,
                 ["additions not recorded yet"], id="a field of the implementation, a new member"),
    pytest.param([PUBLIC_FIELD], False,
                 ["no longer compatible", "type size changed from 128 to 192"],
                 id="a field of the public class"),
    pytest.param(NO_COPY, False,
                 ["no longer compatible",
                  "[D] 'method calvex::CalvexWriter::CalvexWriter(const calvex::CalvexWriter&)'"],
                 id="the copy constructor taken away"),
]


def test_the_c_record_is_the_c_interface_alone():
    """Its functions are the header's, and the handles are known by name only: their state is
    the library's own."""
    record = (SOURCE / "abi" / "libbrellix-c.abi").read_text()
    symbols = re.findall(r"<elf-symbol name='([^']+)'", record)
    assert symbols and all(s.startswith("brellix_") for s in symbols), symbols
    header = (SOURCE / "brellix" / "c" / "include" / "brellix" / "brellix.h").read_text()
    declared = set(re.findall(r"\b(brellix_\w+)\(", header))
    assert set(symbols) == declared, set(symbols) ^ declared
    for handle in ("brellix_controller", "brellix_calfile"):
        declarations = re.findall(rf"<class-decl name='{handle}'[^>]*>", record)
        assert declarations and all("is-declaration-only='yes'" in d for d in declarations)


# The library each copy is of: its folder of sources, the folders copied with it, its objects.
CALVEX = ("calvex", ("calvex", "automation"), CALVEX_OBJECTS)
C_INTERFACE = ("brellix/c", ("brellix/c",), C_OBJECTS)


def copy_sources(root, folders):
    for folder in folders:
        shutil.copytree(SOURCE / folder, root / folder)


def apply(root, changes, base="calvex"):
    """Makes the changes in the copy; returns the changed files, relative to `base`."""
    changed = []
    for file, old, new in changes:
        path = root / base / file
        text = path.read_text()
        # A change that no longer finds its place must fail the test, not test nothing.
        assert text.count(old) == 1, f"{file} no longer holds {old!r}"
        path.write_text(text.replace(old, new))
        changed.append(file)
    return changed


def compile_commands(objects=CALVEX_OBJECTS):
    """The compile command of each object of a library, as argument lists."""
    entries = json.loads((BUILD / "compile_commands.json").read_text())
    commands = {}
    for entry in entries:
        args = shlex.split(entry["command"])
        output = pathlib.Path(entry["directory"]) / args[args.index("-o") + 1]
        commands[output.resolve()] = args
    return {obj: commands[obj.resolve()] for obj in objects}


def in_copy(args, root, obj, folders=CALVEX[1]):
    """The same command on the copy: its sources and headers, an object of its own, no
    optimisation."""
    moved = []
    for arg in args:
        for folder in folders:
            # The folder itself, or a path inside it ("brellix/c" is not "brellix/calibration").
            original, copied = str(SOURCE / folder), str(root / folder)
            arg = arg.replace(original + "/", copied + "/")
            if arg.endswith(original):
                arg = arg[:-len(original)] + copied
        moved.append(arg)
    moved = [a for a in moved if not re.fullmatch(r"-O[0-9sgz]?", a)] + ["-O0"]
    moved[moved.index("-o") + 1] = str(obj)
    return moved


def files_read(args):
    """The files a compilation reads (its dependencies, as the compiler lists them)."""
    command = [a for i, a in enumerate(args)
               if a not in ("-c", "-o") and (i == 0 or args[i - 1] != "-o")]
    done = run([*command, "-MM", "-MF", "-"])
    assert done.returncode == 0, done.stderr
    return {pathlib.Path(word).resolve() for word in done.stdout.replace("\\\n", " ").split()[1:]}


def read_objects(library_objects):
    """Each object of a library: its compile command and the source files it reads."""
    commands = compile_commands(library_objects)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        reads = dict(zip(commands, pool.map(files_read, commands.values())))
    return {obj: (commands[obj], reads[obj]) for obj in commands}


@pytest.fixture(scope="module")
def objects():
    return read_objects(CALVEX_OBJECTS)


@pytest.fixture(scope="module")
def c_objects():
    return read_objects(C_OBJECTS)


def build_changed_copy(root, objects, changes, library=CALVEX, built=CALVEX_LIBRARY, extra=()):
    base, folders, _ = library
    copy_sources(root, folders)
    changed = {SOURCE / base / file for file in apply(root, changes, base)}
    (root / "obj").mkdir()
    jobs = []
    linked = []
    for obj, (args, reads) in objects.items():
        if reads & changed:
            jobs.append(in_copy(args, root, root / "obj" / obj.name, folders))
            linked.append(root / "obj" / obj.name)
        else:
            linked.append(obj)
    assert jobs, f"no object of {built.name} reads the changed files"
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for done in pool.map(run, jobs):
            assert done.returncode == 0, done.stderr
    return link(root, jobs[0][0], soname(built), linked, extra)


def soname(library):
    dynamic = run(["readelf", "-d", library]).stdout
    return re.search(r"Library soname: \[([^\]]+)\]", dynamic).group(1)


def link(root, compiler, name, linked, extra=()):
    library = root / name
    done = run([compiler, "-shared", f"-Wl,-soname,{name}", "-o", library, *linked, *extra, "-ldl"])
    assert done.returncode == 0, done.stderr
    return library


@pytest.mark.parametrize("changes, compatible, said", CASES)
def test_the_check_tells_an_addition_from_a_break(tmp_path, objects, changes, compatible, said):
    library = build_changed_copy(tmp_path, objects, changes)
    rc, report = check("--library", library, "--record", SOURCE / "abi" / "libcalvex.abi",
                       "--source", tmp_path)
    assert (rc == 0) == compatible, report
    for text in said:
        assert text in report, report


def test_a_new_soname_asks_for_a_new_record(tmp_path, objects):
    compiler = next(iter(objects.values()))[0][0]
    library = link(tmp_path, compiler, "libcalvex.so.1", list(objects))
    rc, report = check("--library", library, "--record", SOURCE / "abi" / "libcalvex.abi")
    assert rc != 0
    assert "has the soname libcalvex.so.1, libcalvex.abi records libcalvex.so.0" in report
    assert "make abi-update" in report


# Each change of the C interface: (file under brellix/c/, text that stands there once, what it
# becomes).
C_NEW_FUNCTION = [
    ("include/brellix/brellix.h", "BRELLIX_C_API brellix_status brellix_clear_peaks(",
     "BRELLIX_C_API brellix_status brellix_peaks_cleared(brellix_controller *controller);\n"
     "BRELLIX_C_API brellix_status brellix_clear_peaks("),
    ("Records.cpp", "brellix_status brellix_clear_peaks(",
     "brellix_status brellix_peaks_cleared(brellix_controller*) { return BRELLIX_OK; }\n\n"
     "brellix_status brellix_clear_peaks("),
]
C_HANDLE_FIELD = ("Handles.h", "  std::string lastText;\n",
                  "  std::string lastText;\n  std::string addedText;\n")
C_RESULT_FIELD = ("include/brellix/brellix.h", "  int32_t succeeded;       /* the transfer went through",
                  "  int32_t addedFlag;\n  int32_t succeeded;       /* the transfer went through")
C_NO_THERMISTOR = [
    ("include/brellix/brellix.h",
     "BRELLIX_C_API brellix_status brellix_thermistor(brellix_controller* controller, "
     "int16_t* value);\n", ""),
    ("Frames.cpp",
     "brellix_status brellix_thermistor(brellix_controller* controller, int16_t* value) {\n"
     "  return OnController(controller, \"brellix_thermistor\", [&](brellix_controller& h) {\n"
     "    *Required(value, \"brellix_thermistor\", \"value\") = h.controller->thermistorValue();\n"
     "  });\n}\n", ""),
]

C_CASES = [
    pytest.param([*C_NEW_FUNCTION, C_HANDLE_FIELD], True, ["additions not recorded yet"],
                 id="a new function, a field of a handle"),
    pytest.param([C_RESULT_FIELD], False,
                 ["no longer compatible", "type size changed from 96 to 128"],
                 id="a field of a result structure"),
    pytest.param(C_NO_THERMISTOR, False,
                 ["no longer compatible", "brellix_thermistor"],
                 id="a function taken away"),
]


def c_link_options():
    """What the build links libbrellix-c with besides its objects: the static libraries, the
    libraries it calls, and the list of what it exports."""
    shared = [p for p in C_LINKED if ".so" in p.name]
    static = [p for p in C_LINKED if p not in shared]
    return [*static, *(f"-L{p.parent}" for p in shared), "-lbrellix", "-lcalvex",
            f"-Wl,--version-script={SOURCE / 'brellix' / 'c' / 'brellix-c.map'}"]


@pytest.mark.parametrize("changes, compatible, said", C_CASES)
def test_the_check_tells_an_addition_from_a_break_in_the_c_interface(tmp_path, c_objects, changes,
                                                                      compatible, said):
    library = build_changed_copy(tmp_path, c_objects, changes, C_INTERFACE, C_LIBRARY,
                                 c_link_options())
    rc, report = check("--library", library, "--record", SOURCE / "abi" / "libbrellix-c.abi",
                       "--source", tmp_path)
    assert (rc == 0) == compatible, report
    for text in said:
        assert text in report, report
