# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""send and terminal: command lines the library has no member for."""

import json

from conftest import run


def test_send_prints_the_reply_with_control_characters_by_name(sim):
    r = run("--port", sim.port, "send", "SF")
    assert r.returncode == 0, r
    assert r.stdout == "SF<CR><LF>\n<ACK>100<CR><LF>\n<ACK><CR><LF>\n>\n"


def test_send_json_has_the_raw_reply(sim):
    r = run("--port", sim.port, "--json", "send", "SB")
    assert r.returncode == 0, r
    assert json.loads(r.stdout) == {"command": "SB", "reply": "SB\r\n\x06\r\n>"}


def test_send_a_refused_command(sim):
    r = run("--port", sim.port, "send", "XYZZY")
    assert (r.returncode, r.stdout) == (1, ""), r
    assert r.stderr == "brellix: error 0x80040A0B: Error Message From Controller: E101 Unknown command\n"


def test_send_refuses_what_only_members_may_send(sim):
    r = run("--port", sim.port, "send", "QS")
    assert r.returncode == 1, r
    assert r.stderr.startswith("brellix: error 0x800409A9: The commands 'QS' and '^T'")


def test_terminal_runs_a_script_of_lines(sim):
    r = run("--port", sim.port, "terminal", input="SF\n\nSA\n.quit\nSB\n")
    assert r.returncode == 0, r
    assert r.stdout == ("SF<CR><LF>\n<ACK>100<CR><LF>\n<ACK><CR><LF>\n>\n"
                        "SA<CR><LF>\n<ACK>Averaging off<CR><LF>\n<ACK><CR><LF>\n>\n")
    assert r.stderr == ""  # no prompts without a person


def test_terminal_goes_on_after_a_refusal_and_says_so_in_its_status(sim):
    r = run("--port", sim.port, "--json", "terminal", input="XYZZY\nSF\n")
    assert r.returncode == 1, r
    lines = [json.loads(line) for line in r.stdout.splitlines()]
    assert lines == [{"command": "SF", "reply": "SF\r\n\x06100\r\n\x06\r\n>"}]
    assert "E101 Unknown command" in r.stderr


def test_terminal_read_shows_what_the_controller_sent_on_its_own(sim):
    # Starting a stream behind the library's back: the records wait at the port.
    r = run("--port", sim.port, "terminal", input="CL\n.read\n")
    assert r.returncode == 0, r
    assert "Line feeds enabled" in r.stdout


def test_terminal_for_a_person(sim, terminal):
    t = terminal("--port", sim.port, "terminal")
    t.read_until("> ")
    assert "brellix terminal on" in t.output.decode("latin-1")
    t.type("SF\n")
    assert "<ACK>100<CR><LF>" in t.read_until("<ACK>100")
    t.type(".help\n")
    assert ".quit" in t.read_until(".quit")
    t.type("\x04")  # Ctrl-D
    assert t.wait() == 0
