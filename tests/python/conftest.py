# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The brellix module against the simulated controller built into it, on the virtual clock:
a whole session runs at once, and the clock shows when each record was sent."""

import pytest

import brellix


@pytest.fixture
def open_sim():
    """open_sim(options="", reset=True, **controller_args): a Controller on "sim:OPTIONS"."""
    opened = []

    def open_(options="", reset=True, **controller_args):
        controller = brellix.Controller(virtual_clock=True, **controller_args)
        controller.ResetOnOpen = reset
        controller.OpenPort("sim:" + options)
        opened.append(controller)
        return controller

    yield open_
    for controller in opened:
        controller.ClosePort()
