# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The module itself: version, ports, the headless user interface and threads."""

import re
import threading
import time

import brellix


def test_version_is_the_librarys():
    assert re.fullmatch(r"\d+\.\d+\.\d+", brellix.version)
    assert brellix.version == brellix.Controller().version()


def test_list_ports_gives_a_dict_per_port():
    ports = brellix.list_ports()
    assert isinstance(ports, list)
    assert [p["name"] for p in ports] == sorted(p["name"] for p in ports)
    for p in ports:
        # The keys of brellix --json ports, in its order.
        assert list(p) == ["name", "description", "transport", "usb_vendor_id", "usb_product_id",
                           "serial_number"]
        assert p["transport"] in ("native", "usb", "bluetooth")
        for key in ("usb_vendor_id", "usb_product_id"):
            if p["transport"] == "usb":
                assert 0 <= p[key] <= 0xFFFF
            else:
                assert p[key] is None


def test_the_headless_interface_answers_from_its_policy(tmp_path, capfd):
    repair = tmp_path / "repair.dat"
    asking = brellix.Controller(answer_yes=True, repair_file=repair).Ui()
    assert asking.MessageBox("Go on?", "Question", brellix.MessageButtons.YesNo,
                             brellix.MessageIcon.Question) == brellix.MessageAnswer.Yes
    assert asking.OpenFile("Calibration|*.dat", "Pick") == str(repair)
    silent = brellix.Controller().Ui()
    assert silent.MessageBox("Go on?", "", brellix.MessageButtons.YesNo) == brellix.MessageAnswer.No
    assert silent.MessageBox("Done") == brellix.MessageAnswer.Ok
    assert silent.OpenFile("Calibration|*.dat") is None
    progress = silent.CreateProgressView()
    progress.SetValue(40)
    assert progress.Value() == 40
    # Every box goes to standard error, with the answer it got.
    err = capfd.readouterr().err
    assert "[Question] Go on? -> Yes" in err
    assert "[Brellix] Go on? -> No" in err
    assert "[Brellix] Done" in err


def test_a_repair_during_open_asks_the_headless_interface(open_sim, capfd):
    c = open_sim("firmware=6.01,nvram-corrupt")
    # No file was given: the reset went on with the controller's reinitialised memory.
    assert c.IsPortOpen()
    assert c.SerialNumber() == ""
    err = capfd.readouterr().err
    assert "[NVRAM Corrupted]" in err
    assert "[Download Calibration]" in err and "no file given" in err


def test_one_controller_serves_one_thread_at_a_time(open_sim):
    c = open_sim()
    reply = c.SendCommand("SF")
    replies = {}

    def ask(name):
        replies[name] = [c.SendCommand("SF") for _ in range(200)]

    threads = [threading.Thread(target=ask, args=(n,)) for n in range(3)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    # No transaction ran into another's bytes.
    assert all(r == [reply] * 200 for r in replies.values())


def elapsed_with_pauses(clocks, seconds):
    threads = [threading.Thread(target=clock.Pause, args=(seconds,)) for clock in clocks]
    started = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return time.monotonic() - started


def test_waits_let_other_threads_run():
    # Two controllers wait side by side: the GIL is not held while a call waits.
    both = elapsed_with_pauses([brellix.Controller().TheClock() for _ in range(2)], 0.5)
    assert 0.5 <= both < 0.9
    # Two calls on one controller take turns.
    clock = brellix.Controller().TheClock()
    assert elapsed_with_pauses([clock, clock], 0.2) >= 0.4
