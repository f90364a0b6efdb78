# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The copies of the controller's members that C++ and the bindings force, against the one list
they come from: the automation interface (brellix/ControllerInterface.h), whose declaration
order is the slot order bound clients rely on. The compiler holds the signatures of Controller
and ControllerImpl to it (each declares its members `override`); what it does not hold is shown
here: the public class declares every member of the interface, every public
member is defined by the facade (link/ControllerFacade.cpp: a member declared and never defined
links until a program calls it), and every public member is in the Python module, whose stubs
test_stubs.py holds to the module. The comparison is shown to fail on a header changed on
purpose."""

import pathlib
import re

import pytest

import brellix

SOURCE = pathlib.Path(__file__).resolve().parents[2]
INTERFACE = SOURCE / "brellix" / "include" / "brellix" / "ControllerInterface.h"
PUBLIC = SOURCE / "brellix" / "include" / "brellix" / "Controller.h"
FACADE = SOURCE / "brellix" / "link" / "ControllerFacade.cpp"

# Public members the Python module leaves out, and why.
NOT_IN_PYTHON = {
    "Supports": "the automation identities are C++ types; Python has the class itself",
}

DECLARATION = re.compile(r"^  (?:virtual )?(?:[\w:<>,&*\[\] ]+?[\s&*])?(\w+)\(", re.M)


def without_comments(text):
    return re.sub(r"//[^\n]*", "", text)


def interface_members(text):
    """The interface's member functions in declaration order, each name once."""
    body = without_comments(text)
    names = re.findall(r"^\s*virtual [^;(]*?\b(\w+)\(", body, re.M)
    return list(dict.fromkeys(n for n in names if n != "ControllerInterface"))


def public_members(text):
    """The public member functions of the class Controller in declaration order, each name
    once, without its constructors and operators."""
    body = without_comments(text)
    start = body.index("class BRELLIX_API Controller")
    body = body[start:]
    public = body[body.index("public:"):body.index("private:")]
    names = DECLARATION.findall(public)
    return list(dict.fromkeys(n for n in names if n not in ("Controller", "operator")))


def check(interface_text, public_text, facade_text):
    faults = []
    interface = interface_members(interface_text)
    public = public_members(public_text)
    missing = [n for n in interface if n not in public]
    if missing:
        faults.append("not declared by Controller: " + ", ".join(missing))
    defined = set(re.findall(r"\bController::(\w+)\(", facade_text))
    undefined = [n for n in public if n not in defined]
    if undefined:
        faults.append("declared but not defined by the facade: " + ", ".join(undefined))
    return faults, public


def sources():
    return (INTERFACE.read_text(encoding="utf-8"), PUBLIC.read_text(encoding="utf-8"),
            FACADE.read_text(encoding="utf-8"))


def test_the_public_class_and_the_facade_carry_every_member_of_the_interface():
    faults, public = check(*sources())
    assert faults == []
    assert len(public) > 90


def test_every_public_member_is_in_the_python_module():
    _, public = check(*sources())
    absent = [n for n in public if n not in NOT_IN_PYTHON and not hasattr(brellix.Controller, n)]
    assert absent == []
    # A reason for a member the module has is a reason that no longer holds.
    bound = [n for n in NOT_IN_PYTHON if hasattr(brellix.Controller, n)]
    assert bound == []


@pytest.mark.parametrize("change, says", [
    (lambda i, p, f: (i, p.replace("  void ClearPeaks() override;", ""), f),
     "not declared by Controller: ClearPeaks"),
    (lambda i, p, f: (i.replace("  virtual void ClearPeaks() = 0;\n",
                                "  virtual void ClearPeaks() = 0;\n  virtual void Zero() = 0;\n"),
                      p, f),
     "not declared by Controller: Zero"),
    (lambda i, p, f: (i, p, f.replace("Controller::DeleteAllBiases(", "Controller::Gone(")),
     "not defined by the facade: DeleteAllBiases"),
])
def test_a_copy_that_no_longer_agrees_is_found(change, says):
    original = sources()
    changed = change(*original)
    assert changed != original
    faults, _ = check(*changed)
    assert any(says in f for f in faults), faults
