"""What the simulated controller put on the line, to check what a Controller read."""

import brellix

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
