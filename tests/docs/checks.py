# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""How each kind of block of a page is checked: console blocks run and compared, shell blocks
checked to name what exists, Python sessions run as doctests, C++ snippets compiled."""

import difflib
import importlib.util
import os
import pathlib
import re
import shlex
import shutil
import socket
import subprocess
import sys
import textwrap

import shell

CTRL_C = "^C"

# The simulator of the end-to-end tests of the command, started as they start it.
_spec = importlib.util.spec_from_file_location(
    "cli_support", pathlib.Path(__file__).resolve().parents[1] / "cli" / "conftest.py")
_cli = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_cli)


# The variables of a make that runs the tests: its own, and those the project's Makefile takes.
MAKE_RUN = {"TERM", "CI", "MAKEFLAGS", "MFLAGS", "MAKELEVEL", "MAKEOVERRIDES", "PRESET", "BUILD",
            "JOBS", "WINDOWS_JOBS", "FUZZ_SECONDS", "FUZZ_PARALLEL", "BENCH_PASSES", "PREFIX"}


class Context:
    """Where a check runs: the source tree, the build, a folder to work in, and the environment
    of its shell (the build's programs first on PATH, a home folder of its own)."""

    def __init__(self, source, build, work, build_on_path=True):
        self.source = pathlib.Path(source)
        self.build = pathlib.Path(build)
        self.work = pathlib.Path(work)
        self.build_on_path = build_on_path

    def environment(self, extra=()):
        # A person's shell: nothing of the test run's own (its make's job server and the
        # variables given to it, which make exports, a CI flag that would choose another build,
        # the library paths of the tests).
        env = {name: value for name, value in os.environ.items()
               if not name.startswith(("BRELLIX_", "PYTHON", "LD_")) and name not in MAKE_RUN}
        home = self.work / "home"
        home.mkdir(exist_ok=True)
        path = os.environ.get("PATH", "/usr/bin:/bin")
        env.update({"HOME": str(home), "LC_ALL": "C", "PYTHONDONTWRITEBYTECODE": "1",
                    "PATH": f"{self.build / 'bin'}:{path}" if self.build_on_path else path})
        env.update(dict(extra))
        return env


def prepare_work_folder(context):
    """The folder a page's commands run in, laid out as a checkout after a build: a copy of
    examples/ (the commands write beside the sample files, never into the tree) and
    build/default, the build under test."""
    shutil.copytree(context.source / "examples", context.work / "examples",
                    ignore=shutil.ignore_patterns("__pycache__"))
    (context.work / "build").mkdir()
    (context.work / "build" / "default").symlink_to(context.build)


def report(block, command, problem, expected=None, actual=None):
    text = f"{block.page.name}:{command.line}: $ {command.text}\n{problem}"
    if expected is not None:
        diff = difflib.unified_diff(expected, actual, "the page", "the run", lineterm="", n=2)
        text += "\n" + "\n".join(diff)
    return text


def split_interrupt(lines):
    """The lines shown before Ctrl-C, and those after it (None when the command is not
    interrupted)."""
    if CTRL_C not in lines:
        return lines, None
    at = lines.index(CTRL_C)
    return lines[:at], lines[at + 1:]


class Outcome:
    """What one command of a block did: its output (with the page's names for the simulators)
    and its exit status; `problem` says how that differs from the page, or is None."""

    def __init__(self, command, output, status, problem):
        self.command = command
        self.output = output
        self.status = status
        self.problem = problem


def run_console(block, context):
    """Runs a console block's commands in one shell, as the block's directives say, and returns
    each one's outcome."""
    return run_blocks([block], context)


def run_blocks(blocks, context, seconds_of=lambda command: shell.COMMAND_SECONDS, niceness=0):
    """Runs the commands of `blocks` one after another in one shell, as a person pasting them
    would, each block as its directives say, and returns each command's outcome. The output of a
    console block's command is compared with the page; a shell block's command need only exit 0.
    `seconds_of(command)` bounds how long a command may take; `niceness` lowers the priority of
    the shell and all it runs."""
    names = {}
    simulators = []
    session = None
    outcomes = []
    env = {}
    try:
        for block in blocks:
            for item in block.directive("sim") + block.directive("tcp"):
                name, *options = shlex.split(item)
                tcp = item in block.directive("tcp")
                sim = _cli.Simulator(*options, tcp=tcp,
                                     program=str(context.build / "bin" / "brellix-sim"))
                simulators.append(sim)
                names[name] = sim.port.removeprefix("tcp://")
            for number in block.directive("port"):
                names[number] = str(free_port())
        back = {real: shown for shown, real in names.items()}

        commands = []
        for block in blocks:
            replaced = [tuple(part.strip() for part in item.split("=>", 1))
                        for item in block.directive("instead")]
            for command in block.commands:
                text = shell.substitute(command.text, names)
                for shown, run in replaced:
                    text = text.replace(shown, run)
                commands.append(text)
            for item in block.directive("env"):
                key, _, value = item.partition("=")
                env[key] = shell.substitute(value, names)
        session = shell.Shell(context.work, context.environment(env), niceness)
        session.start(commands)

        for block in blocks:
            patterns = [(re.compile(regex, re.M), "<varies>") for regex in block.directive("vary")]
            machine = set(block.directive("machine"))
            any_order = "any order" in block.directives
            for command in block.commands:
                before, after = split_interrupt(command.output)
                expected_before = shell.normalised("\n".join(before), patterns, names)

                def ready(text, expected=expected_before, patterns=patterns):
                    printed = shell.normalised(shell.substitute(text, back), patterns, names)
                    return shell.matches(expected + ["..."], printed)

                output, status = session.next_result(
                    seconds=seconds_of(command),
                    interrupt_when=ready if after is not None else None)
                output = shell.substitute(output, back)
                problem = None
                if status != 0:
                    problem = report(block, command, f"exit status {status}:\n{output[-4000:]}")
                elif block.language == "console" and command.text not in machine:
                    expected = shell.normalised("\n".join(before + (after or [])), patterns,
                                                names)
                    actual = shell.normalised(output, patterns, names)
                    if not shell.matches(expected, actual, any_order):
                        problem = report(block, command, "it printed something else:", expected,
                                         actual)
                outcomes.append(Outcome(command, output, status, problem))
    finally:
        if session is not None:
            session.stop()
        for sim in simulators:
            sim.stop()
    return outcomes


def free_port():
    """A TCP port of this machine that nothing listens on now."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def console_problems(block, context):
    return [o.problem for o in run_console(block, context) if o.problem]


# Words of a shell command that name a file of the source tree.
TREE_PATH = re.compile(r"^(?:\./)?((?:examples|scripts|docs|cmake|tests|bench|python|abi)/\S*)$")
# The shell's own commands, which name no program.
SHELL_BUILTINS = {"cd", "export", "source", ".", "echo", "kill", "wait", "sleep"}


def check_shell(block, context):
    """What a shell block's commands name exists: the program, the make target, the files of
    the tree."""
    problems = []
    for command in block.commands:
        words = shlex.split(command.text.replace("\\\n", " "), comments=True)
        while words and (words[0] == "sudo" or re.match(r"^[A-Z_]+=", words[0])):
            # NAME=$(COMMAND ...) runs COMMAND.
            assigned = re.match(r"^[A-Z_]+=\$\((.*)$", words[0])
            words = ([assigned.group(1)] if assigned and assigned.group(1) else []) + words[1:]
        if not words:
            continue
        program = words[0]
        if program == "make":
            targets = [w for w in words[1:] if not w.startswith("-") and "=" not in w]
            flags = [w for w in words[1:] if w not in targets]
            if "-f" in flags or "-C" in flags:
                makefile = words[words.index("-f") + 1] if "-f" in words else None
                targets = [t for t in targets if t != makefile]
            for target in targets or ["all"]:
                done = subprocess.run(["make", "-n", "-C", str(context.source), *flags, target],
                                      capture_output=True, text=True, timeout=60,
                                      stdin=subprocess.DEVNULL,
                                      env={**os.environ, "MAKEFLAGS": ""})
                if "No rule to make target" in done.stderr:
                    problems.append(report(block, command, f"make has no target {target}"))
        elif program in SHELL_BUILTINS:
            pass
        elif "/" in program:
            if not any((folder / program).exists()
                       for folder in (context.source, context.work, pathlib.Path("/"))):
                problems.append(report(block, command, f"{program} does not exist"))
        elif shutil.which(program) is None and not (context.build / "bin" / program).exists():
            problems.append(report(block, command, f"there is no program {program}"))
        for word in words[1:]:
            path = TREE_PATH.match(word)
            if path and not (context.source / path.group(1).rstrip(",;")).exists():
                problems.append(report(block, command, f"{path.group(1)} does not exist"))
    return problems


DOCTEST_RUNNER = textwrap.dedent("""\
    import doctest, sys
    text = sys.stdin.read()
    name, line = sys.argv[1], int(sys.argv[2])
    test = doctest.DocTestParser().get_doctest(text, {}, name, name, line)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test)
    sys.exit(1 if runner.failures else 0)
""")


def run_python_session(block, context, module_folder):
    """An interactive Python session of a page, run by doctest with the build's module."""
    env = context.environment({"PYTHONPATH": str(module_folder)})
    done = subprocess.run([sys.executable, "-c", DOCTEST_RUNNER, block.page.name,
                           str(block.line)], input=block.text, capture_output=True, text=True,
                          timeout=120, cwd=context.work, env=env)
    if done.returncode != 0:
        return [f"{block.name}: the Python session printed something else:\n{done.stdout}"
                f"{done.stderr}"]
    return []


def compile_c_snippets(blocks, context, compiler):
    """The C snippets of a page, compiled (not run) against the C interface's header, one after
    another as the body of one function: a later snippet goes on with the handles of an earlier
    one, as the page reads."""
    body = [line for block in blocks for line in block.text.splitlines()]
    source = "\n".join(["#include <stdio.h>", "#include <stdlib.h>", "#include <string.h>",
                        "#include <brellix/brellix.h>", "", "int Snippets(void) {",
                        *("  " + l for l in body), "  return 0;", "}", ""])
    done = subprocess.run([compiler, "-std=c99", "-pedantic", "-fsyntax-only", "-Wall", "-Wextra",
                           "-Werror", "-Wno-unused-variable", "-Wno-unused-but-set-variable",
                           f"-I{context.source / 'brellix' / 'c' / 'include'}", "-x", "c", "-"],
                          input=source, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        names = ", ".join(b.name for b in blocks)
        return [f"{names}: the C snippets do not compile:\n{done.stderr}"]
    return []


def compile_csharp_snippet(block, context, compiler):
    """A C# snippet of a page, compiled (not run) by Mono's compiler as a library."""
    source = context.work / "Snippet.cs"
    source.write_text(block.text)
    done = subprocess.run([compiler, "-target:library", f"-out:{context.work / 'Snippet.dll'}",
                           str(source)], capture_output=True, text=True, timeout=120,
                          stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        return [f"{block.name}: the C# snippet does not compile:\n{done.stdout}{done.stderr}"]
    return []


def compile_snippet(block, context, compiler):
    """A C++ snippet of a page, compiled (not run) against the public headers: its #include
    lines at the top, the rest as the body of a function."""
    includes = [line for line in block.text.splitlines() if line.startswith("#include")]
    body = [line for line in block.text.splitlines() if not line.startswith("#include")]
    source = "\n".join(["#include <array>", "#include <iostream>", "#include <string>",
                        *includes, "", "void Snippet() {", *("  " + l for l in body), "}", ""])
    headers = [context.source / folder / "include"
               for folder in ("automation", "brellix", "calvex")]
    headers.append(context.source / "automation" / "posix")
    done = subprocess.run([compiler, "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra",
                           "-Werror", "-Wno-unused-variable", "-Wno-unused-but-set-variable",
                           *(f"-I{h}" for h in headers), "-x", "c++", "-"],
                          input=source, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        return [f"{block.name}: the snippet does not compile:\n{done.stderr}"]
    return []
