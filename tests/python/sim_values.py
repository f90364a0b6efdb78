# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""What the simulated controller put on the line, to check what a Controller read."""

import os

import brellix

# The line model the run's simulated controllers use (sim/LineModel.h), from BRELLIX_SIM_LINE: on
# one, a record reaches the host some time after the controller made it.
LINE = os.environ.get("BRELLIX_SIM_LINE", "")
# How long a record may take from the controller to the host on the slowest of the line models a
# run uses: a USB adapter's 16 ms timer, or a slow controller's pauses, and the record itself.
IN_TRANSIT = 0.06 if LINE and LINE != "whole" else 0.0

AXES = ("FX", "FY", "FZ", "TX", "TY", "TZ")


def now(controller):
    return controller.TheClock().Now()


def fields(controller):
    """FX..TZ of the controller's kept record."""
    return (controller.Fx(), controller.Fy(), controller.Fz(),
            controller.Tx(), controller.Ty(), controller.Tz())


def expected(t, axes=AXES, all_axes=True):
    """The counts of a record sent at time t; in type R the disabled axes read 0."""
    counts = brellix.sim.LastSimModel().CountsAt(t)
    if all_axes:
        return counts
    return tuple(c if name in axes else 0 for name, c in zip(AXES, counts))


def received(values, t, axes=AXES, all_axes=True):
    """Whether `values` are the counts of a record that reached the host at time t: those of the
    moment it was sent, which is t itself on a line that hands each record over whole; on a line
    model some moment up to the time a record takes in transit before t, each axis between what
    the load gave at the two ends of that time (the load moves slowly and steadily)."""
    if IN_TRANSIT == 0:
        return tuple(values) == expected(t, axes, all_axes)
    ends = [expected(t - IN_TRANSIT * k / 60, axes, all_axes) for k in range(61)]
    return all(min(e[a] for e in ends) - 1 <= v <= max(e[a] for e in ends) + 1
               for a, v in enumerate(values))
