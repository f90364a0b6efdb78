# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""A controller of brellix dashboard whose device goes away and comes back on the same path,
as an unplugged USB adapter does: the card says disconnected, greys what it shows and disables
its buttons, and the controller streams again by itself once the device is back; a recording
of the run goes on across it and notes both."""

import time

from conftest import BRELLIX, Simulator, _environment
from dashboard_support import Browser, Dashboard, load_option, plots_show, station_node, wait_for

BEFORE = (1.5, -2.25, 10.0, 0.125, -0.05, 0.02)
AFTER = (12.0, -7.5, 30.0, -0.4, 0.25, 0.6)
# The device is looked for once a second, and a controller that is back is restarted before it
# streams (its restart answers within half a second): the card streams again within 3 s of the
# device's return.
BACK_WITHIN = 3.0


def test_a_device_unplugged_and_back_streams_again_by_itself(tmp_path):
    device = tmp_path / "ttyFT0"
    sims = [Simulator("--link", str(device), "--load", load_option(BEFORE))]
    dashboard = browser = None
    try:
        dashboard = Dashboard(BRELLIX, "--port", str(device), "--record-dir", str(tmp_path),
                              env=_environment())
        browser = Browser()
        browser.driver.get(dashboard.url)
        node = wait_for(lambda: station_node(browser, 0), "the card")
        wait_for(lambda: plots_show(browser, 0, BEFORE), "the first device's load")
        node.find_element("css selector", ".record-start").click()
        wait_for(lambda: node.find_element("css selector", ".record-info").text.startswith(
            "Recording to "), "the recording")

        sims[0].stop()  # the adapter is pulled: its device goes, and the path with it
        wait_for(lambda: node.get_attribute("data-state") == "disconnected", "disconnected")
        assert "disconnected" in node.get_attribute("class")
        message = node.find_element("css selector", ".message").text
        assert message.startswith(f"The device of {device} has gone ("), message
        assert message.endswith("The dashboard looks for it once a second and streams again "
                                "when it is back."), message
        for action in ("bias", "unbias", "resume"):
            assert not node.find_element("css selector", f'button[data-action="{action}"]').is_enabled()
        assert not node.find_element("css selector", 'button[data-transfer="download"]').is_enabled()
        # Restart is offered; while the device is away it only says so.
        restart = node.find_element("css selector", 'button[data-action="restart"]')
        assert restart.is_enabled()
        restart.click()
        failed = wait_for(lambda: (lambda o: o and o["action"] == "restart" and
                                   o["state"] == "failed" and o)(
            dashboard.state()["stations"][0]["operation"]), "the restart refused")
        assert "Open Failed" in failed["message"], failed
        time.sleep(2.5)  # looked for, and not found, a few times
        assert dashboard.state()["stations"][0]["state"] == "disconnected"

        sims.append(Simulator("--link", str(device), "--load", load_option(AFTER)))
        back = time.monotonic()
        wait_for(lambda: node.get_attribute("data-state") == "streaming" and
                 plots_show(browser, 0, AFTER), "streaming again", seconds=15)
        took = time.monotonic() - back
        assert took <= BACK_WITHIN, f"streaming again {took:.1f} s after the device came back"
        assert "disconnected" not in node.get_attribute("class")
        assert node.find_element("css selector", 'button[data-action="bias"]').is_enabled()
        op = dashboard.state()["stations"][0]["operation"]
        assert (op["action"], op["state"], op["message"]) == ("reconnect", "done",
                                                              "the device is back")

        node.find_element("css selector", 'button[data-action="stop-recording"]').click()
        wait_for(lambda: node.find_element("css selector", ".record-info").text.startswith(
            "Last recording: "), "the recording stopped")
        path = dashboard.state()["stations"][0]["recording"]["file"]
    finally:
        if browser:
            browser.quit()
        if dashboard:
            dashboard.stop()
        for sim in sims:
            sim.stop()
    # One file for the whole run: the first device's records, the loss, the return, the second's.
    lines = open(path).read().splitlines()
    events = [line.split(" ", 3)[3] for line in lines if line.startswith("# event: ")]
    gone = [e for e in events if e.startswith("the device has gone: ")]
    assert len(gone) == 1, events
    assert events.index(gone[0]) < events.index("reconnected: the device is back"), events
    rows = [line.split(",") for line in lines if line and not line.startswith(("#", "time,"))]
    loads = [tuple(float(v) for v in row[2:]) for row in rows]
    split = loads.index(AFTER)
    assert set(loads[:split]) == {BEFORE} and set(loads[split:]) == {AFTER}
