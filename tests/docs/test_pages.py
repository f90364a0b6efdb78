# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Every example of the README and of docs/ is what the programs do today: each command shown
with its output runs against the simulated controller and prints what the page shows, each
command shown alone names a program, a make target and files that exist, each Python session
runs as a doctest and each C++ snippet compiles. The pages' links lead somewhere."""

import os
import shutil

import pytest

import checks
import markdown
from conftest import BUILD, SOURCE, checked_pages

PAGES = checked_pages()
BLOCKS = [block for page in PAGES for block in markdown.blocks(page)]


def of_language(*languages):
    return [pytest.param(b, id=b.name) for b in BLOCKS
            if b.language in languages and not b.quick_start and "files" not in b.directives]


@pytest.mark.parametrize("block", of_language("console"))
def test_a_command_prints_what_the_page_shows(block, context):
    if block.directive("not run:"):
        problems = checks.check_shell(block, context)
    else:
        problems = checks.console_problems(block, context)
    assert not problems, "\n\n".join(problems)


@pytest.mark.parametrize("block", of_language("sh"))
def test_a_command_shown_alone_names_what_exists(block, context):
    problems = checks.check_shell(block, context)
    assert not problems, "\n\n".join(problems)


@pytest.mark.parametrize("block", of_language("pycon"))
def test_a_python_session_prints_what_the_page_shows(block, context):
    module = BUILD / "python"
    problems = checks.run_python_session(block, context, module)
    assert not problems, "\n\n".join(problems)


@pytest.mark.parametrize("block", of_language("cpp"))
def test_a_cpp_snippet_compiles_against_the_public_headers(block, context):
    compiler = os.environ.get("BRELLIX_CXX_COMPILER", "c++")
    problems = checks.compile_snippet(block, context, compiler)
    assert not problems, "\n\n".join(problems)


C_PAGES = [p for p in PAGES if any(b.language == "c" for b in markdown.blocks(p))]


@pytest.mark.parametrize("page", [pytest.param(p, id=p.name) for p in C_PAGES])
def test_the_c_snippets_of_a_page_compile_against_the_c_interface(page, context):
    blocks = [b for b in markdown.blocks(page) if b.language == "c" and "files" not in b.directives]
    problems = checks.compile_c_snippets(blocks, context, os.environ.get("BRELLIX_C_COMPILER") or "cc")
    assert not problems, "\n\n".join(problems)


@pytest.mark.parametrize("block", of_language("csharp"))
def test_a_csharp_snippet_compiles(block, context):
    compiler = shutil.which("mcs")
    assert compiler, "mcs is missing: run scripts/install-deps"
    problems = checks.compile_csharp_snippet(block, context, compiler)
    assert not problems, "\n\n".join(problems)


@pytest.mark.parametrize("page", [pytest.param(p, id=p.name) for p in PAGES])
def test_every_link_of_a_page_leads_to_a_file_and_heading_that_exist(page):
    broken = []
    for line, target in markdown.links(page):
        path, _, anchor = target.partition("#")
        found = (page.parent / path).resolve() if path else page
        if not found.exists():
            broken.append(f"{page.name}:{line}: {target}: no such file")
        elif anchor and found.suffix == ".md" and anchor not in markdown.anchors(found):
            broken.append(f"{page.name}:{line}: {target}: no such heading")
    assert not broken, "\n".join(broken)


@pytest.mark.parametrize("page", [pytest.param(p, id=p.name) for p in PAGES])
def test_every_block_of_a_page_is_one_the_checks_know(page):
    """A block in a language the checks do not run would pass unseen: each one is run, marked
    as a file's text, or of a kind that shows no command (text, tables of output; a fence without
    a language is text)."""
    # Checked as above, compared with a file of the tree, or shown as text; MATLAB's code, which
    # no Debian package runs, is shown only.
    known = {"console", "sh", "pycon", "cpp", "c", "csharp", "python", "cmake", "make", "text",
             "json", "matlab", ""}
    unknown = [f"{b.name}: ```{b.language}" for b in markdown.blocks(page)
               if b.language not in known]
    assert not unknown, "\n".join(unknown)
