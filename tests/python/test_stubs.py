# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The type stubs (python/brellix/*.pyi, installed beside the module) against the module itself,
so that what an editor or a type checker is told cannot drift from what the module does.

The stubs are read as Python syntax (ast), the module through what it says of itself: pybind11
writes each function's signature as the first line of its docstring, the error classes are
plain Python. Between the two, every public name is in both, in the same kind (class, function,
property, value); a function takes the same arguments by name and order, the same ones with a
default; a property can be set in both or in neither; where the module names a built-in type
(int, float, bool, str, bytes, None) or a class of its own, the stub names it too; the error
classes derive from the same built-ins; the docstrings say the same words. The comparison is
shown to fail on stubs changed on purpose, and mypy must accept the stubs and the example
script that uses them."""

import ast
import inspect
import os
import pathlib
import re
import subprocess
import sys

import pytest

import brellix

SOURCE = pathlib.Path(__file__).resolve().parents[2]
STUBS = SOURCE / "python" / "brellix"
EXAMPLE = SOURCE / "examples" / "mean_per_axis.py"

# Dunder methods that matter to a caller: the stubs must have them where the module does.
DUNDERS = {"__init__", "__enter__", "__exit__", "__copy__", "__deepcopy__"}
BUILTIN_TYPES = {"int", "float", "bool", "str", "bytes", "None"}


# ---- the stubs, as written ----

class StubModule:
    """The public names of a stub file: classes, functions, values, submodules; and its private
    type aliases, by which annotations are read."""

    def __init__(self, source):
        self.tree = ast.parse(source)
        self.doc = ast.get_docstring(self.tree, clean=True)
        self.names = {}
        self.aliases = {}
        for node in self.tree.body:
            if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
                self.names[node.name] = node
            elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
                if ast.unparse(node.annotation) == "TypeAlias":
                    self.aliases[node.target.id] = node.value
                else:
                    self.names[node.target.id] = node
            elif isinstance(node, ast.ImportFrom) and node.level == 1:
                for alias in node.names:
                    self.names[alias.asname or alias.name] = node

    def union(self, annotation):
        """The names an annotation stands for, aliases resolved: "int | None" is {"int", "None"}."""
        if annotation is None:
            return set()
        if isinstance(annotation, ast.BinOp) and isinstance(annotation.op, ast.BitOr):
            return self.union(annotation.left) | self.union(annotation.right)
        if isinstance(annotation, ast.Name) and annotation.id in self.aliases:
            return self.union(self.aliases[annotation.id])
        if isinstance(annotation, ast.Constant) and annotation.value is None:
            return {"None"}
        return {ast.unparse(annotation)}


def members(cls_node):
    """A stub class's members: name -> FunctionDef, the getter for a property (with .setter set
    when the stub has one), or the AnnAssign of an attribute."""
    found = {}
    for node in cls_node.body:
        if isinstance(node, ast.FunctionDef):
            decorators = [ast.unparse(d) for d in node.decorator_list]
            if f"{node.name}.setter" in decorators:
                found[node.name].setter = node
                continue
            node.is_property = "property" in decorators
            node.setter = None
            found[node.name] = node
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            found[node.target.id] = node
    return found


def stub_parameters(func, method):
    """(name, has default) of each parameter after self; *args as "*name"."""
    args = func.args
    positional = args.posonlyargs + args.args
    defaults = [False] * (len(positional) - len(args.defaults)) + [True] * len(args.defaults)
    params = [(a.arg, d, a.annotation) for a, d in zip(positional, defaults)]
    if method:
        params = params[1:]
    if args.vararg:
        params.append(("*" + args.vararg.arg, False, args.vararg.annotation))
    params += [(a.arg, d is not None, a.annotation)
               for a, d in zip(args.kwonlyargs, args.kw_defaults)]
    return params


# ---- the module, as it describes itself ----

def split_top_level(text):
    parts, depth, current = [], 0, ""
    for ch in text:
        depth += ch in "([{<"
        depth -= ch in ")]}>"
        if ch == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += ch
    return parts + ([current.strip()] if current.strip() else [])


def pybind_signature(doc):
    """(parameters, result) from the first line of a pybind11 docstring, each parameter
    (name, type, has default); self is the first."""
    first = doc.strip().splitlines()[0]
    m = re.fullmatch(r"\w*\((.*)\)\s*->\s*(.+)", first)
    assert m, f"no signature in {first!r}"
    params = []
    for part in split_top_level(m.group(1)):
        name, _, rest = part.partition(":")
        kind, equals, _ = rest.partition("=")
        params.append((name.strip(), kind.strip(), bool(equals)))
    return params, m.group(2).strip()


def pybind_text(doc):
    """A pybind11 docstring without its signature line."""
    parts = (doc or "").strip().split("\n\n", 1)
    if re.fullmatch(r"\w*\(.*\)\s*->.*", parts[0]):
        return parts[1] if len(parts) > 1 else ""
    return doc or ""


def is_pybind_function(obj):
    return type(obj).__name__ in ("instancemethod", "builtin_function_or_method")


def runtime_parameters(obj, method):
    """(name, type or None, has default) of each parameter after self."""
    if is_pybind_function(obj):
        params, result = pybind_signature(obj.__doc__)
        params = [("*args" if n == "*args" else n, t or None, d) for n, t, d in params]
    else:
        signature = inspect.signature(obj)
        params = []
        for p in signature.parameters.values():
            name = ("*" + p.name) if p.kind is p.VAR_POSITIONAL else p.name
            params.append((name, None, p.default is not p.empty))
        result = None
    return (params[1:] if method else params), result


def module_type(text, module_name):
    """A type of the module's signatures as a stub writes it: "brellix.Clock" is "Clock"; a
    built-in stays; anything else (os.PathLike, object, dict, list) is None, not compared."""
    if text in BUILTIN_TYPES:
        return text
    for prefix in (module_name + ".", "brellix."):
        if text.startswith(prefix) and re.fullmatch(r"\w+", text[len(prefix):]):
            return text[len(prefix):]
    return None


def kind_of(obj):
    if inspect.isclass(obj):
        return "class"
    if isinstance(obj, property):
        return "property"
    if inspect.ismodule(obj):
        return "module"
    if callable(obj):
        return "function"
    return "value"


def stub_kind(node):
    if isinstance(node, ast.ClassDef):
        return "class"
    if isinstance(node, ast.ImportFrom):
        return "module"
    if isinstance(node, ast.FunctionDef):
        return "property" if getattr(node, "is_property", False) else "function"
    return "value"


def runtime_members(cls):
    """A class's public members and the dunders that matter, by name; an exception class adds
    the attributes an instance of it carries."""
    names = {n: v for n, v in vars(cls).items() if not n.startswith("_") or n in DUNDERS}
    names.pop("__init__", None)
    init = cls.__dict__.get("__init__")
    if init is not None and (is_pybind_function(init) or inspect.isfunction(init)):
        names["__init__"] = init
    if issubclass(cls, BaseException) and "__init__" in vars(cls):
        for attribute in vars(cls(5, "Invalid procedure call or argument")):
            names.setdefault(attribute, None)
    return names


# ---- the comparison ----

def shown(annotation):
    return ast.unparse(annotation) if annotation is not None else "nothing said"


def same_words(a, b):
    return " ".join((a or "").split()) == " ".join((b or "").split())


def compare_function(where, obj, node, stub, module_name, method, problems):
    params, result = runtime_parameters(obj, method)
    written = stub_parameters(node, method)
    names = [(n, d) for n, _, d in params]
    stub_names = [(n, d) for n, d, _ in written]
    if names != stub_names:
        problems.append(f"{where}: the module takes {names}, the stub {stub_names}")
        return
    for (name, kind, _), (_, _, annotation) in zip(params, written):
        expected = module_type(kind, module_name) if kind else None
        if expected and expected not in stub.union(annotation):
            problems.append(f"{where}: {name} is {kind} in the module, {shown(annotation)} "
                            "in the stub")
    expected = module_type(result, module_name) if result else None
    returns = stub.union(node.returns)
    # A built-in result is that type alone; a class of the module may come with None.
    if expected and (expected not in returns or
                     (expected in BUILTIN_TYPES and returns != {expected})):
        problems.append(f"{where}: returns {result} in the module, {shown(node.returns)} "
                        "in the stub")
    doc = pybind_text(obj.__doc__) if is_pybind_function(obj) else inspect.getdoc(obj)
    if node.name != "__init__" and not same_words(doc, ast.get_docstring(node, clean=True)):
        problems.append(f"{where}: the docstrings differ")


def compare_property(where, prop, node, stub, module_name, problems):
    if (prop.fset is None) != (node.setter is None):
        side = "the stub" if prop.fset is None else "the module"
        problems.append(f"{where}: settable in {side} only")
    if is_pybind_function(prop.fget):
        _, result = pybind_signature(prop.fget.__doc__)
        expected = module_type(result, module_name)
        if expected and stub.union(node.returns) != {expected}:
            problems.append(f"{where}: is {result} in the module, {shown(node.returns)} "
                            "in the stub")
        if prop.fset is not None and node.setter is not None:
            params, _ = pybind_signature(prop.fset.__doc__)
            expected = module_type(params[1][1], module_name)
            annotation = node.setter.args.args[1].annotation
            if expected and expected not in stub.union(annotation):
                problems.append(f"{where}: takes {params[1][1]} in the module, "
                                f"{shown(annotation)} in the stub")
    if not same_words(pybind_text(inspect.cleandoc(prop.__doc__ or "")),
                      ast.get_docstring(node, clean=True)):
        problems.append(f"{where}: the docstrings differ")


def compare_class(where, cls, node, stub, module_name, problems):
    stub_bases = [ast.unparse(b) for b in node.bases]
    runtime_bases = [b.__name__ for b in cls.__bases__
                     if b.__name__ not in ("object", "pybind11_object")]
    if runtime_bases != stub_bases:
        problems.append(f"{where}: derives from {runtime_bases} in the module, "
                        f"{stub_bases} in the stub")
    doc = (cls.__doc__ or "").split("\n\nMembers:")[0]
    if not same_words(inspect.cleandoc(doc), ast.get_docstring(node, clean=True)):
        problems.append(f"{where}: the docstrings differ")
    runtime = runtime_members(cls)
    written = members(node)
    for name in sorted(set(runtime) - set(written)):
        problems.append(f"{where}.{name}: in the module, not in the stub")
    for name in sorted(set(written) - set(runtime)):
        if not (name.startswith("__") and hasattr(cls, name)):
            problems.append(f"{where}.{name}: in the stub, not in the module")
    for name in sorted(set(runtime) & set(written)):
        obj, member = runtime[name], written[name]
        here = f"{where}.{name}"
        if isinstance(member, ast.AnnAssign):
            if obj is not None and not isinstance(obj, cls):
                problems.append(f"{here}: an attribute in the stub, {kind_of(obj)} in the module")
        elif isinstance(obj, property):
            if not member.is_property:
                problems.append(f"{here}: a property in the module, not in the stub")
            else:
                compare_property(here, obj, member, stub, module_name, problems)
        elif member.is_property:
            problems.append(f"{here}: a property in the stub, not in the module")
        elif callable(obj):
            compare_function(here, obj, member, stub, module_name, True, problems)


def compare(module, stub_source):
    """Everything in which a stub file and the module it stands for disagree."""
    stub = StubModule(stub_source)
    problems = []
    name = module.__name__
    if not same_words(module.__doc__, stub.doc):
        problems.append(f"{name}: the module docstrings differ")
    runtime = {n: v for n, v in vars(module).items() if not n.startswith("_")}
    # Private names of a stub (type aliases, the keys of the dicts the module returns) are
    # the stub's own.
    stub.names = {n: v for n, v in stub.names.items() if not n.startswith("_")}
    for missing in sorted(set(runtime) - set(stub.names)):
        problems.append(f"{name}.{missing}: in the module, not in the stub")
    for extra in sorted(set(stub.names) - set(runtime)):
        problems.append(f"{name}.{extra}: in the stub, not in the module")
    for n in sorted(set(runtime) & set(stub.names)):
        obj, node = runtime[n], stub.names[n]
        where = f"{name}.{n}"
        if kind_of(obj) != stub_kind(node):
            problems.append(f"{where}: {kind_of(obj)} in the module, {stub_kind(node)} in the stub")
        elif isinstance(node, ast.ClassDef):
            compare_class(where, obj, node, stub, name, problems)
        elif isinstance(node, ast.FunctionDef):
            compare_function(where, obj, node, stub, name, False, problems)
        elif isinstance(node, ast.AnnAssign) and \
                stub.union(node.annotation) != {type(obj).__name__}:
            problems.append(f"{where}: a {type(obj).__name__} in the module, "
                            f"{ast.unparse(node.annotation)} in the stub")
    return problems


# ---- the tests ----

STUB_FILES = [(brellix, STUBS / "__init__.pyi"), (brellix.sim, STUBS / "sim.pyi")]


@pytest.mark.parametrize("module, path", STUB_FILES, ids=["brellix", "brellix.sim"])
def test_the_stubs_describe_the_module(module, path):
    assert compare(module, path.read_text()) == []


def changed(old, new):
    text = (STUBS / "__init__.pyi").read_text()
    # A change that no longer finds its place must fail, not compare the stubs as they are.
    assert text.count(old) == 1, old
    return text.replace(old, new)


# Each drift: the stubs changed on purpose, and what the comparison must say of it.
DRIFTS = [
    ("a method missing",
     "    def ClearPeaks(self) -> None:\n        \"\"\"Sends \"SC\": clears the controller's peaks.\"\"\"\n",
     "",
     "brellix.Controller.ClearPeaks: in the module, not in the stub"),
    ("a method the module lacks",
     "    def Bias(self) -> None:", "    def Bias2(self) -> None: ...\n    def Bias(self) -> None:",
     "brellix.Controller.Bias2: in the stub, not in the module"),
    ("an argument renamed",
     "def SensorDataRecord(self, index: int,", "def SensorDataRecord(self, field: int,",
     "brellix.Controller.SensorDataRecord: the module takes"),
    ("a default dropped",
     "def Fx(self, readFromController: bool = ...) -> int:",
     "def Fx(self, readFromController: bool) -> int:",
     "brellix.Controller.Fx: the module takes"),
    ("a result of the wrong type",
     "def FirmwareVersion(self) -> float:", "def FirmwareVersion(self) -> int:",
     "brellix.Controller.FirmwareVersion: returns float in the module, int in the stub"),
    ("a property without its setter",
     "    @TimeOut.setter\n    def TimeOut(self, value: float) -> None: ...\n", "",
     "brellix.Controller.TimeOut: settable in the module only"),
    ("a property written as a method",
     "    @property\n    def DataMode(self) -> int:", "    def DataMode(self) -> int:",
     "brellix.Controller.DataMode: a property in the module, not in the stub"),
    ("an error of the wrong built-in",
     "class Overflow(Error, OverflowError):", "class Overflow(Error, ArithmeticError):",
     "brellix.Overflow: derives from ['Error', 'OverflowError'] in the module"),
    ("a docstring that says something else",
     "\"\"\"Sends \"SU\": removes the last bias.\"\"\"",
     "\"\"\"Sends \"SU\": removes every bias.\"\"\"",
     "brellix.Controller.UnBias: the docstrings differ"),
]


@pytest.mark.parametrize("old, new, said", [d[1:] for d in DRIFTS], ids=[d[0] for d in DRIFTS])
def test_a_drifted_stub_is_told_apart(old, new, said):
    problems = compare(brellix, changed(old, new))
    assert any(p.startswith(said) for p in problems), problems


def test_a_type_checker_accepts_the_stubs_and_the_example(tmp_path):
    """mypy reads the stubs as an editor does, and the example script uses them strictly."""
    mypy = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir",
         str(tmp_path / "cache"), str(STUBS / "__init__.pyi"), str(STUBS / "sim.pyi"),
         str(EXAMPLE)],
        capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL,
        env={**os.environ, "MYPYPATH": str(STUBS.parent)})
    assert mypy.returncode == 0, mypy.stdout + mypy.stderr
