# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The settings, peaks and plot controls of brellix dashboard's page, in headless Chromium:
each setting changed in the page changes the simulated controller (its own state says so),
through the same checks as `brellix set`; the plot shows what its controls ask for; each
axis's bar shows its load against the rated load."""

import json

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from conftest import BRELLIX, _environment, run
from dashboard_support import (Dashboard, dashboard_on, load_option, plots_show, plotted,
                               station_node, wait_for)

LOAD = (1.5, -2.25, 10.0, 0.125, -0.05, 0.02)
# Near the rated 580 N and 20 N-m of the simulated transducer: FX at 86%, FY past it, TZ at 95%.
# Loads this large come through the simulated gauges a few counts off.
HEAVY = (500.0, -600.0, 10.0, 0.5, -0.25, 19.0)


def near(values, load):
    return all(abs(v - want) <= 0.01 * max(1.0, abs(want)) for v, want in zip(values, load))


def frame_one(sims):
    """A second tool frame in the first controller, made before the dashboard opens it."""
    made = run("--port", sims[0].port, "frame", "create", "1", "TOOL", "0", "0", "0.05", "0",
               "0", "90")
    assert made.returncode == 0, made


@pytest.fixture(scope="module")
def bench():
    """A controller with a second tool frame made beforehand, and one under a heavy load; the
    dashboard over both and a browser showing it."""
    with dashboard_on([("--load", load_option(LOAD)), ("--load", load_option(HEAVY))],
                      prepare=frame_one, height=1600) as (sims, dashboard, browser):
        wait_for(lambda: plots_show(browser, 0, LOAD), "controller 0 plotted")
        wait_for(lambda: (lambda p: p and near(p["values"], HEAVY))(plotted(browser, 1)),
                 "controller 1 plotted")
        yield sims, dashboard, browser


def readout_values(text):
    """The values of the line below the plot ("latest 10:00:00.125: FX 1.50  FY ..."), by axis."""
    words = text.split(": ", 1)[1].split()
    return {words[i]: float(words[i + 1]) for i in range(0, len(words), 2)}


def settings_of(node):
    details = node.find_element("css selector", "details.settings")
    if not details.get_attribute("open"):
        details.find_element("css selector", "summary").click()
    return details


def type_setting(node, name, value):
    """Types into a setting's field as a person would, ended with Enter."""
    field = settings_of(node).find_element("css selector", f'[data-setting="{name}"]')
    field.click()
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys(value, Keys.ENTER)


def choose_setting(node, name, value):
    field = settings_of(node).find_element("css selector", f'[data-setting="{name}"]')
    field.find_element("css selector", f'option[value="{value}"]').click()


def operation(node):
    return node.find_element("css selector", ".operation").text


# The setting, the value typed or chosen in the page, the simulator's key and what it holds
# then.
SETTINGS = [
    ("sample-frequency", "250", "sample_frequency", 250),
    ("averaging", "4", "averaging", 4),
    ("filter-clock", "3", "filter_clock", 3),
    ("collect-peaks", "on", "collect_peaks", True),
    ("active-frame", "1", "active_frame", 1),
]


def test_each_setting_changes_the_controller(bench):
    sims, dashboard, browser = bench
    node = station_node(browser, 0)
    for name, value, key, held in SETTINGS:
        assert sims[0].state()[key] != held, name
        if name == "collect-peaks":
            choose_setting(node, name, value)
        else:
            type_setting(node, name, value)
        wait_for(lambda: sims[0].state()[key] == held, f"{name} {value} in the controller")
        wait_for(lambda: operation(node).endswith(f" set {name}: done"), "the operation's line")
        # The page shows what the controller holds now.
        wait_for(lambda: dashboard.state()["stations"][0]["settings"][name] == json.loads(
            json.dumps(held if name != "collect-peaks" else value)), f"{name} read back")
    # The new frame's name and transform come with it, and the stream goes on in it.
    wait_for(lambda: node.find_element("css selector", ".frame").text == "1 (TOOL)", "frame 1")
    assert node.find_element("css selector", ".transform").text == \
        "0.000, 0.000, 0.050 m; 0.0, 0.0, 90.0 degrees"
    wait_for(lambda: node.get_attribute("data-state") == "streaming", "streaming in frame 1")
    # The other controller was left alone.
    assert sims[1].state()["sample_frequency"] == 100


def set_says(name, value):
    """What brellix set says of the value, before it opens any port."""
    said = run("--port", "sim:", "set", name, value)
    assert said.returncode == 2, said
    return said.stderr.strip().split("brellix: ", 1)[1]


def test_a_value_set_refuses_is_refused_in_the_page_with_its_words(bench):
    sims, dashboard, browser = bench
    node = station_node(browser, 0)
    def settings():
        return {k: v for k, v in sims[0].state().items() if k != "records_streamed"}

    before = settings()
    type_setting(node, "averaging", "40000")
    wait_for(lambda: operation(node).endswith("set averaging: " + set_says("averaging", "40000")),
             "the refusal shown")
    assert settings() == before


def test_the_server_takes_the_page_settings_only_and_checks_them_as_set_does(sim):
    dashboard = Dashboard(BRELLIX, "--port", sim.port, env=_environment())
    try:
        wait_for(lambda: dashboard.state()["stations"][0]["state"] == "streaming", "streaming")
        writer = dashboard.writer()
        for name, value, words in (
                ("averaging", "x", set_says("averaging", "x")),
                ("collect-peaks", "maybe", set_says("collect-peaks", "maybe")),
                ("units", "newtons", "units takes counts or cal, not 'newtons'"),
                ("startup-buffer", "QS", "the page does not change 'startup-buffer'; it changes "
                 "sample-frequency, averaging, filter-clock, active-frame, collect-peaks, units")):
            status, _, body = dashboard.request(f"/api/stations/0/set?name={name}&value={value}",
                                                method="POST", headers=writer)
            assert (status, json.loads(body)["error"]) == (400, words), name
        # A frame the controller does not hold is refused by the controller itself.
        status, _, body = dashboard.request("/api/stations/0/set?name=active-frame&value=7",
                                            method="POST", headers=writer)
        assert status == 202, body
        op = wait_for(lambda: (lambda o: o["state"] != "running" and o)(
            dashboard.state()["stations"][0]["operation"]), "the frame refused")
        assert (op["action"], op["state"]) == ("set active-frame", "failed")
        assert "Tool frame not defined" in op["message"], op
        assert sim.state()["active_frame"] == 0
        wait_for(lambda: dashboard.state()["stations"][0]["state"] == "streaming", "streaming on")
    finally:
        dashboard.stop()


def test_the_peaks_are_read_and_cleared_from_the_page(bench):
    sims, dashboard, browser = bench
    node = station_node(browser, 1)
    details = settings_of(node)
    choose_setting(node, "collect-peaks", "on")
    wait_for(lambda: sims[1].state()["collect_peaks"], "collection on")
    details.find_element("css selector", 'button[data-action="read-peaks"]').click()
    table = wait_for(lambda: (lambda t: t.is_displayed() and t)(
        node.find_element("css selector", "table.peaks")), "the peaks shown")
    highs = [float(c.text) for c in table.find_elements("css selector", ".max td")]
    lows = [float(c.text) for c in table.find_elements("css selector", ".min td")]
    # A load that stands still: its peaks are the load.
    assert near(highs, HEAVY) and near(lows, HEAVY), (highs, lows)
    assert all(high >= low for high, low in zip(highs, lows))
    details.find_element("css selector", 'button[data-action="clear-peaks"]').click()
    wait_for(lambda: not node.find_element("css selector", "table.peaks").is_displayed(),
             "the peaks cleared")
    assert dashboard.state()["stations"][1]["peaks"] == {"collect_peaks": True, "cleared": True}


def test_each_axis_shows_its_load_against_the_rated_load(bench):
    _, _, browser = bench
    node = station_node(browser, 1)
    wait_for(lambda: node.find_element("css selector", '.latest [data-axis="0"]').get_attribute(
        "data-load"), "the loads shown")
    expected = {0: (86.2, "bar warn"), 1: (103.4, "bar over"), 2: (1.7, "bar"),
                3: (2.5, "bar"), 4: (1.3, "bar"), 5: (95.0, "bar warn")}
    for axis, (percent, kind) in expected.items():
        cell = node.find_element("css selector", f'.latest [data-axis="{axis}"]')
        assert float(cell.get_attribute("data-load")) == pytest.approx(percent, abs=0.3), axis
        assert cell.find_element("css selector", ".bar").get_attribute("class") == kind, axis


def test_the_plot_controls(bench):
    _, _, browser = bench
    node = station_node(browser, 1)
    # An axis hidden leaves the plot and the values read out below it.
    box = node.find_element("css selector", 'input[data-series="2"]')
    box.click()
    assert browser.js("return window.brellixDashboard.shown(1)") == [True, False, True, True,
                                                                      True, True]
    readout = wait_for(lambda: (lambda t: t.startswith("latest ") and " FY " not in t and t)(
        node.find_element("css selector", ".readout").text), "the latest values without FY")
    values = readout_values(readout)
    assert set(values) == {"FX", "FZ", "TX", "TY", "TZ"}
    assert near([values[a] for a in ("FX", "TZ")], (HEAVY[0], HEAVY[5])), readout
    box.click()
    # A shorter span holds fewer records: two seconds at 100 records a second.
    node.find_element("css selector", 'select.span option[value="2"]').click()
    wait_for(lambda: 150 <= plotted(browser, 1)["points"] <= 201, "two seconds plotted")
    # A fixed force range stays where it was set, whatever the load.
    node.find_element("css selector", 'select.force-scale option[value="fixed"]').click()
    reach = node.find_element("css selector", ".force-range")
    reach.click()
    reach.send_keys(Keys.CONTROL, "a")
    reach.send_keys("1000", Keys.ENTER)
    wait_for(lambda: browser.js("return window.brellixDashboard.scale(1, 'force')") ==
             [-1000, 1000], "the fixed range")
    # Frozen, the plot keeps what it shows while the records go on.
    node.find_element("css selector", ".freeze").click()
    held = plotted(browser, 1)["time"]
    total = browser.js("return window.brellixDashboard.total(1)")
    wait_for(lambda: browser.js("return window.brellixDashboard.total(1)") > total + 50,
             "records while frozen")
    assert plotted(browser, 1)["time"] == held
    # Under the cursor, the values of the record there.
    plot = node.find_element("css selector", ".plot .u-over")
    ActionChains(browser.driver).move_to_element(plot).perform()
    under = wait_for(lambda: (lambda t: t.startswith("at cursor ") and t)(
        node.find_element("css selector", ".readout").text), "the values under the cursor")
    values = readout_values(under)
    assert near([values[a] for a in ("FX", "FY")], HEAVY[:2]), under
    ActionChains(browser.driver).move_to_element(node.find_element("css selector", ".port")).perform()
    wait_for(lambda: node.find_element("css selector", ".readout").text.startswith("latest "),
             "the latest values again")
    node.find_element("css selector", ".freeze").click()
    wait_for(lambda: plotted(browser, 1)["time"] > held, "the plot going on")
