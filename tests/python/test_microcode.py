# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The microcode update from Python, against the simulated controller on the virtual clock."""

import pytest

import brellix


def record(kind, address, data):
    width = 3 if kind == 2 else 2
    body = [width + len(data) + 1] + list(address.to_bytes(width, "big")) + list(data)
    body.append(~sum(body) & 0xFF)
    return "S%d" % kind + "".join("%02X" % b for b in body)


@pytest.fixture
def code(tmp_path):
    lines = [record(1, a, bytes(range(a & 0xFF, (a & 0xFF) + 32))) for a in range(0x4000, 0x4400, 32)]
    lines.append(record(2, 0x6FF0, b"\x5a" * 32))
    path = tmp_path / "code.mot"
    path.write_text("\n".join(lines) + "\n")
    return path


@pytest.fixture
def log_folder(tmp_path):
    brellix.SetUploadLogFolder(tmp_path)
    yield tmp_path
    brellix.SetUploadLogFolder("")


def test_check_lists_the_blocks_an_update_writes(code):
    check = brellix.CheckMicrocode(code)
    assert check["records"] == 33 and check["skippedBytes"] == 0
    assert [b["code"] for b in check["blocks"]] == ["0500", "0600", "0700", "0400"]
    start = check["blocks"][-1]
    assert start["base"] == 0x4000 and start["fileBytes"] == 1024
    assert start["image"][:4] == bytes([0, 1, 2, 3]) and start["image"][1024:] == b"\xff" * 3072


def test_check_raises_the_updates_error(tmp_path):
    bad = tmp_path / "bad.mot"
    bad.write_text("S1060000010203F4\n")
    with pytest.raises(brellix.Error) as raised:
        brellix.CheckMicrocode(bad)
    assert raised.value.number == 1
    assert raised.value.description == "Checksum in file failed."
    assert raised.value.detail.startswith("Line 1:")


def test_an_update_then_the_controller_runs_it(open_sim, code, log_folder):
    c = open_sim("", answer_yes=True)
    assert c.FlashMicrocode(code) is True
    result = c.LastFlashResult()
    assert result == {
        "confirmed": True, "completed": True, "succeeded": True,
        "uploadLog": str(log_folder / "uploadLog.txt"),
        "blocksWritten": ["0500", "0600", "0700", "0400"],
        "echoMismatches": [], "readBackDiffered": []}
    model = brellix.sim.LastSimModel()
    for block in brellix.CheckMicrocode(code)["blocks"]:
        assert model.FlashBlock(block["base"]) == block["image"], block["code"]
    assert b"Version" in c.Reset()
    assert b"KVM3158926" not in (log_folder / "uploadLog.txt").read_bytes()
    assert brellix.UploadLogFolder() == str(log_folder)


def test_a_read_back_that_differs_is_in_the_result(open_sim, code, log_folder):
    c = open_sim("bad-readback=0700", answer_yes=True)
    assert c.FlashMicrocode(code) is True
    result = c.LastFlashResult()
    assert result["completed"] and not result["succeeded"]
    assert result["readBackDiffered"] == ["0700"]


def test_declined_sends_nothing(open_sim, code, log_folder):
    c = open_sim("")
    assert c.FlashMicrocode(code) is True
    assert c.LastFlashResult()["confirmed"] is False
    assert c.LastFlashResult()["uploadLog"] is None
    assert brellix.sim.LastSimModel().FlashBlock(0x5000) is None
