# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The API reference: Doxygen builds it from the public headers without a warning, and every
public member of Controller and CalvexWriter has its description in it (what it sends, returns,
raises, whether it blocks)."""

import collections
import os
import re
import shutil
import subprocess
import xml.etree.ElementTree as ElementTree

import pytest

from conftest import BUILD, SOURCE


@pytest.fixture(scope="module")
def reference(tmp_path_factory):
    out = tmp_path_factory.mktemp("reference")
    doxygen = shutil.which("doxygen")
    assert doxygen, "doxygen is missing: run scripts/install-deps"
    done = subprocess.run([doxygen, str(BUILD / "docs" / "Doxyfile.tests")], capture_output=True,
                          text=True, timeout=300, cwd=SOURCE,
                          env={**os.environ, "BRELLIX_DOCS_OUTPUT": str(out)})
    return out, done


def test_the_reference_builds_without_a_warning(reference):
    out, done = reference
    assert done.returncode == 0 and done.stderr.strip() == "", done.stderr[-4000:]
    assert (out / "html" / "index.html").exists()
    assert (out / "html" / "classbrellix_1_1Controller.html").exists()


def declared_members(header, cls):
    """Each public member function of `cls` as its header declares it, by name and count (the
    constructors, destructor and deleted copies aside)."""
    text = (SOURCE / header).read_text(encoding="utf-8")
    body = text.split(f" {cls} final", 1)[1].split(" private:", 1)[0]
    body = re.sub(r"//[^\n]*", "", body)
    names = re.findall(r"(?:^|[\s&*>:])([A-Za-z_]\w*)\s*\([^;{]*\)[^;{]*[;{]", body)
    skip = {cls, "operator", "Identity"}
    return collections.Counter(n for n in names if n not in skip)


def documented_members(out, compound):
    """The public member functions of a class in the reference's XML that carry a description,
    by name and count."""
    root = ElementTree.parse(out / "xml" / f"{compound}.xml").getroot()
    found = collections.Counter()
    for member in root.iter("memberdef"):
        if member.get("kind") != "function" or member.get("prot") != "public":
            continue
        text = "".join(member.find("briefdescription").itertext()).strip() + \
            "".join(member.find("detaileddescription").itertext()).strip()
        if text:
            found[member.findtext("name")] += 1
    return found


@pytest.mark.parametrize("header, cls, compound", [
    ("brellix/include/brellix/Controller.h", "Controller", "classbrellix_1_1Controller"),
    ("calvex/include/calvex/CalvexWriter.h", "CalvexWriter", "classcalvex_1_1CalvexWriter"),
])
def test_every_public_member_has_its_description_in_the_reference(reference, header, cls,
                                                                   compound):
    out, _ = reference
    declared = declared_members(header, cls)
    documented = documented_members(out, compound)
    assert sum(declared.values()) > 40, declared
    missing = {name: count - documented[name] for name, count in declared.items()
               if documented[name] < count}
    assert not missing, f"{cls}: members without a description in the reference: {missing}"


def undescribed_declarations(header, cls):
    """The public member declarations of `cls` that carry no description of their own in the
    header: no `///` block right above them and no `///<` after them. Doxygen would give such a
    member the description of the first member of its group, so the reference alone does not
    show a description that is missing. Only the second accessor of a property, right after the
    first in a group of the two (`///@{` .. `///@}`), may share the first one's."""
    lines = (SOURCE / header).read_text(encoding="utf-8").splitlines()
    start = next(i for i, line in enumerate(lines) if f" {cls} final" in line)
    missing = []
    previous_name, previous_group = None, None
    group, in_group = 0, False
    i = start + 1
    while i < len(lines) and not lines[i].startswith(" private:"):
        line = lines[i].strip()
        if line == "///@{":
            group, in_group = group + 1, True
        elif line == "///@}":
            in_group = False
        declaration = re.match(r"^(?:static |virtual |explicit |const |constexpr )*[\w:<>&*, ]*?"
                               r"\b([A-Za-z_]\w*)\(", line)
        if declaration and not line.startswith(("//", "return")):
            name = declaration.group(1)
            above = lines[i - 1].strip()
            described = above.startswith("///") and above not in ("///@{", "///@}")
            described = described or "///<" in line
            shares = in_group and previous_group == group and previous_name == name
            if not described and not shares and name not in ("operator", "Identity"):
                missing.append(f"{header}:{i + 1}: {line}")
            previous_name, previous_group = name, group if in_group else None
            while not lines[i].rstrip().endswith((";", "{", "}")) and i + 1 < len(lines):
                i += 1
        i += 1
    return missing


@pytest.mark.parametrize("header, cls", [("brellix/include/brellix/Controller.h", "Controller"),
                                         ("calvex/include/calvex/CalvexWriter.h", "CalvexWriter")])
def test_every_public_member_is_described_beside_its_declaration(header, cls):
    missing = undescribed_declarations(header, cls)
    assert not missing, "\n".join(missing)


def test_the_controllers_members_say_what_they_send():
    """A member that talks to the controller names the command it sends, in quotes: the
    description of each member that sends a fixed command line names it."""
    text = (SOURCE / "brellix/include/brellix/Controller.h").read_text(encoding="utf-8")
    for member, command in [("Bias", '"SB"'), ("UnBias", '"SU"'), ("DeleteAllBiases", '"SZ"'),
                            ("ClearPeaks", '"SC"'), ("StartStreaming", '"QS"'),
                            ("StopStreaming", '"QR"'), ("StoreRunMemory", '"RS"'),
                            ("LoadPermanentMemory", '"RL"'), ("ReadPeakData", '"QP"'),
                            ("EraseAllMonitorConditions", '"MD*"')]:
        declaration = re.search(r"((?:\s*///[^\n]*\n)+)\s*\w[\w:<>, ]* " + member + r"\(", text)
        assert declaration and command in declaration.group(1), (member, command)
