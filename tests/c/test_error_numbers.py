# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Every error number the C++ library raises has its name in brellix.h, with the same value: a C
host tells errors apart by those names, and C cannot include the C++ header (the build's static
checks hold each pair that exists; this finds a number that has none)."""

import os
import pathlib
import re

SOURCE = pathlib.Path(os.environ.get("BRELLIX_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
CXX_HEADER = SOURCE / "brellix" / "include" / "brellix" / "ErrorNumbers.h"
C_HEADER = SOURCE / "brellix" / "c" / "include" / "brellix" / "brellix.h"
OBJECT_ERROR_BASE = 0x80040000


def cxx_numbers():
    """The named numbers of the C++ header: name -> value."""
    text = CXX_HEADER.read_text()
    named = {name: OBJECT_ERROR_BASE + int(offset) for name, offset in
             re.findall(r"constexpr std::uint32_t (k\w+) = Number\((\d+)\);", text)}
    named.update({name: int(value) for name, value in
                  re.findall(r"constexpr std::uint32_t (k\w+) = (\d+);", text)})
    return named


def c_numbers():
    return {int(value, 16 if value.startswith("0x") else 10)
            for value in re.findall(r"#define BRELLIX_E_\w+ (0x[0-9A-Fa-f]+|\d+)u", C_HEADER.read_text())}


def test_every_number_of_the_library_has_a_name_in_the_c_header():
    numbers = cxx_numbers()
    assert len(numbers) > 20, "the C++ header's numbers were not found"
    missing = sorted(f"{name} ({value:#x})" for name, value in numbers.items()
                     if value not in c_numbers())
    assert not missing, "brellix.h has no BRELLIX_E_ for " + ", ".join(missing)
