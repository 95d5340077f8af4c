#!/usr/bin/python3
"""Debian's xscreensaver runs the installed tarnel-saver on a desk of two
monitors: a private Xvfb of 1280 x 480 that RandR splits into two of
640 x 480 side by side, which xscreensaver finds through Xinerama. It makes
a window on each monitor and starts a saver in each: -activate shows
tarnel's first picture at 640 x 480 on each monitor, pixel for pixel the
native program's in its window of that size, and -deactivate ends both
savers.

Usage: xscreensaver_monitors_test.py CMAKE BUILD_DIR PROGRAM X_CLIENTS [unittest arguments]
  as xscreensaver_test.py, whose fixture this shares
"""

import sys
import unittest

from installed_saver import process_state, saver_processes, wait_for_screen  # noqa: E402
from web_helpers import wait_for  # noqa: E402
from xscreensaver_test import XScreenSaverFixture  # noqa: E402

MONITOR = (640, 480)
# Where the screen is kept, in the test's own folder, for a look at it.
SCREEN_FILE = "xscreensaver-monitors-screen.png"


class XScreenSaverOnTwoMonitors(XScreenSaverFixture):
    screen = (2 * MONITOR[0], MONITOR[1])
    monitors = (("LEFT", *MONITOR, 0, 0), ("RIGHT", *MONITOR, MONITOR[0], 0))

    def test_each_monitor_shows_tarnels_first_picture_and_deactivate_ends_both(self):
        activated = self.command("-activate")
        self.assertEqual(activated.returncode, 0, f"-activate failed: {activated.stderr}")
        savers = wait_for("xscreensaver starting a tarnel-saver on each monitor",
                          lambda: len(saver_processes(self.saver)) == 2 and saver_processes(self.saver),
                          seconds=60, every=0.05, seen=lambda: f"{saver_processes(self.saver)}; {self.log_tail()}")
        wait_for_screen(self.expected, SCREEN_FILE, "on each monitor after -activate", monitors=self.monitors)

        deactivated = self.command("-deactivate")
        self.assertEqual(deactivated.returncode, 0, f"-deactivate failed: {deactivated.stderr}")
        for saver in savers:
            wait_for(f"tarnel-saver {saver} ended after -deactivate",
                     lambda: (process_state(saver) or "Z")[0] == "Z", seconds=30, every=0.05, seen=self.log_tail)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[5:])
