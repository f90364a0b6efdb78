#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Reads 1000 records from a controller and prints the mean of each axis in calibrated units.

    python3 mean_per_axis.py /dev/ttyUSB0
    python3 mean_per_axis.py sim:           # the simulated controller built into the module

The controller is restarted when the port opens; its calibration information tells the counts
per force and per torque unit, by which the counts of each record are divided.
"""

import sys

import brellix

RECORDS = 1000


def main(argv: list[str]) -> int:
    if len(argv) not in (2, 3):
        print("usage: mean_per_axis.py PORT [RECORDS]", file=sys.stderr)
        return 2
    count = int(argv[2]) if len(argv) == 3 else RECORDS
    with brellix.Controller() as c:
        try:
            c.OpenPort(argv[1])
            per_force, per_torque = c.CountsPerForce(), c.CountsPerTorque()
            sums = [0] * 6
            for _ in range(count):
                c.QuickData()
                for axis, value in enumerate((c.Fx(), c.Fy(), c.Fz(), c.Tx(), c.Ty(), c.Tz())):
                    sums[axis] += value
            force_units, torque_units = c.ForceUnits(), c.TorqueUnits()
        except brellix.Error as e:
            print("mean_per_axis.py: %s" % e, file=sys.stderr)
            return 1
    print("mean of %d records" % count)
    for axis, name in enumerate(("FX", "FY", "FZ", "TX", "TY", "TZ")):
        per_unit, units = (per_force, force_units) if axis < 3 else (per_torque, torque_units)
        print("%s %12.4f %s" % (name, sums[axis] / count / per_unit, units))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
