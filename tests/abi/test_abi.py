"""The libraries' recorded ABI (abi/*.abi, checked by scripts/abi).

The libraries of this build must keep what the record holds. That the check can fail at all is
shown on copies of libcalvex built here from changed sources, exactly as the build compiles them
(from its compile_commands.json, without optimisation, which changes no type): an addition
passes, and so does a field added to the implementation, which no installed header shows; a
field added to the public class, or a member taken from it, fails."""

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
ABI = SOURCE / "scripts" / "abi"


def run(args, **kwargs):
    return subprocess.run([str(a) for a in args], stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=120, **kwargs)


def check(*args):
    done = run([ABI, "check", *args])
    return done.returncode, done.stdout + done.stderr


@pytest.mark.parametrize("library", ["brellix", "calvex"])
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


def copy_sources(root):
    for folder in ("calvex", "automation"):
        shutil.copytree(SOURCE / folder, root / folder)


def apply(root, changes):
    """Makes the changes in the copy; returns the changed files, relative to calvex/."""
    changed = []
    for file, old, new in changes:
        path = root / "calvex" / file
        text = path.read_text()
        # A change that no longer finds its place must fail the test, not test nothing.
        assert text.count(old) == 1, f"{file} no longer holds {old!r}"
        path.write_text(text.replace(old, new))
        changed.append(file)
    return changed


def compile_commands():
    """The compile command of each object of libcalvex, as argument lists."""
    entries = json.loads((BUILD / "compile_commands.json").read_text())
    commands = {}
    for entry in entries:
        args = shlex.split(entry["command"])
        output = pathlib.Path(entry["directory"]) / args[args.index("-o") + 1]
        commands[output.resolve()] = args
    return {obj: commands[obj.resolve()] for obj in CALVEX_OBJECTS}


def in_copy(args, root, obj):
    """The same command on the copy: its sources and headers, an object of its own, no
    optimisation."""
    moved = []
    for arg in args:
        for folder in ("calvex", "automation"):
            arg = arg.replace(str(SOURCE / folder), str(root / folder))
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


@pytest.fixture(scope="module")
def objects():
    """Each object of libcalvex: its compile command and the source files it reads."""
    commands = compile_commands()
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        reads = dict(zip(commands, pool.map(files_read, commands.values())))
    return {obj: (commands[obj], reads[obj]) for obj in commands}


def build_changed_copy(root, objects, changes):
    copy_sources(root)
    changed = {SOURCE / "calvex" / file for file in apply(root, changes)}
    (root / "obj").mkdir()
    jobs = []
    linked = []
    for obj, (args, reads) in objects.items():
        if reads & changed:
            jobs.append(in_copy(args, root, root / "obj" / obj.name))
            linked.append(root / "obj" / obj.name)
        else:
            linked.append(obj)
    assert jobs, "no object of libcalvex reads the changed files"
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for done in pool.map(run, jobs):
            assert done.returncode == 0, done.stderr
    return link(root, jobs[0][0], soname(CALVEX_LIBRARY), linked)


def soname(library):
    dynamic = run(["readelf", "-d", library]).stdout
    return re.search(r"Library soname: \[([^\]]+)\]", dynamic).group(1)


def link(root, compiler, name, linked):
    library = root / name
    done = run([compiler, "-shared", f"-Wl,-soname,{name}", "-o", library, *linked, "-ldl"])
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
