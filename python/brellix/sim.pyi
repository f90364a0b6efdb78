# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""The simulated controller built into this module.

A Controller opens it by the port name "sim:OPTIONS", OPTIONS being name[=value] pairs
separated by commas, e.g. "sim:firmware=5.20,loaded,lf=0". LastSimModel() is the simulated
controller behind the last such port opened; use it between Controller calls, from the thread
that uses the Controller.
"""

from collections.abc import Sequence


class ControllerModel:
    """A simulated force/torque controller."""
    def CountsAt(self, t: float) -> tuple[int, int, int, int, int, int]:
        """The counts FX..TZ a record would carry at time t of the Controller's clock (bias and
        tool frame applied).
        """
    def SetLoad(self, load: Sequence[float]) -> None:
        """Puts a load on the sensor: FX, FY, FZ in force units, TX, TY, TZ in torque units."""
    def FlashBlock(self, base: int) -> bytes | None:
        """The 4096 bytes a microcode update wrote to the block at base since the flash was
        erased, or None.
        """


def LastSimModel() -> ControllerModel | None:
    """The simulated controller behind the last "sim:" port opened, or None."""
