# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""brellix dashboard's page at the width of a phone and as a window is resized: nothing scrolls
sideways, and the plot follows the window both ways."""

import pathlib

import pytest

from conftest import BRELLIX
from dashboard_support import dashboard_on, load_option, plots_show, station_node, wait_for

LOADS = [
    (1.5, -2.25, 10.0, 0.125, -0.05, 0.02),
    (12.0, -7.5, 30.0, -0.4, 0.25, 0.6),
]
OUTPUT = pathlib.Path(BRELLIX).resolve().parent.parent / "test-output"


def widths(browser):
    """(the page's width, the window's) in CSS pixels: a page wider than its window scrolls."""
    return browser.js("return [document.documentElement.scrollWidth, window.innerWidth]")


def plot_width(browser, index):
    return browser.js("return window.brellixDashboard.plotWidth(arguments[0])", index)


def open_everything(browser, index):
    """What a card can show at once: its settings, a recording's line, a long operation's."""
    node = station_node(browser, index)
    node.find_element("css selector", "details.settings summary").click()
    return node


@pytest.mark.parametrize("width", [390, 360])
def test_a_phone_sized_window_scrolls_only_down(width):
    with dashboard_on([("--load", load_option(load)) for load in LOADS]) as (_, _, browser):
        browser.viewport(width, 844, mobile=True)
        for index, load in enumerate(LOADS):
            wait_for(lambda: plots_show(browser, index, load), f"controller {index} plotted")
            open_everything(browser, index)
        page, window = widths(browser)
        assert window == width
        assert page <= window, f"the page is {page} px wide in a window of {window}"
        for index in range(2):
            node = station_node(browser, index)
            assert node.rect["x"] >= 0 and node.rect["x"] + node.rect["width"] <= window
            assert 0 < plot_width(browser, index) <= node.rect["width"]
        OUTPUT.mkdir(parents=True, exist_ok=True)
        browser.viewport(width, 2600, mobile=True)
        assert browser.driver.save_screenshot(str(OUTPUT / f"dashboard-{width}px.png"))


def test_the_plot_follows_the_window_both_ways():
    with dashboard_on([("--load", load_option(LOADS[0]))], width=1400, height=900) as (
            _, _, browser):
        wait_for(lambda: plots_show(browser, 0, LOADS[0]), "plotted")
        browser.viewport(1400, 900)
        wide = wait_for(lambda: plot_width(browser, 0) > 1200 and plot_width(browser, 0), "wide")
        browser.viewport(390, 900)
        narrow = wait_for(lambda: (lambda w: w < 390 and w)(plot_width(browser, 0)),
                          "the plot narrowed with the window")
        page, window = widths(browser)
        assert page <= window
        browser.viewport(1000, 900)
        again = wait_for(lambda: (lambda w: w > 900 and w)(plot_width(browser, 0)),
                         "the plot widened again")
        assert narrow < again < wide
