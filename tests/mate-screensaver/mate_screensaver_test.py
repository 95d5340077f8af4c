#!/usr/bin/python3
"""Debian's mate-screensaver runs the installed tarnel-saver, on a private
Xvfb of 512 x 512, with its settings naming tarnel's entry alone: it finds
the entry where the package puts it, --activate shows tarnel's first picture
on the whole screen, pixel for pixel the native program's in its window of
that size, and --deactivate ends the saver with status 0, leaving no process
of it.

mate-screensaver lists the entries in /usr/share/applications/screensavers
and runs only programs in the folders it knows, such as
/usr/libexec/xscreensaver. The test puts the saver and its entry there as
the package does, without writing into the system: it runs in a mount
namespace of its own (with a user namespace of its own when not root), where
the scratch root's two folders are mounted over the system's. It runs
mate-screensaver on a D-Bus session bus of its own; its settings live in a
home of its own.

Usage: mate_screensaver_test.py CMAKE BUILD_DIR PROGRAM [unittest arguments]
  CMAKE      cmake, which installs BUILD_DIR under a scratch root
  BUILD_DIR  the build whose installed tarnel-saver mate-screensaver runs
  PROGRAM    the native tarnel, whose first picture the screen must show
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "xscreensaver"))
from installed_saver import DesktopSaver, in_private_mounts  # noqa: E402
from web_helpers import TOOL_TIMEOUT, native_picture  # noqa: E402

if __name__ == "__main__":
    in_private_mounts()

# The id mate-screensaver gives the entry: its folder below applications/
# and its name.
THEME = "screensavers-tarnel-saver"
# Where the screen is kept, in the test's own folder, for a look at it.
SCREEN_FILE = "mate-screensaver-screen.png"


class MateScreensaver(DesktopSaver):
    DESKTOP = "MATE"
    COMMAND = "mate-screensaver-command"

    def setUp(self):
        super().setUp()
        for key, value in (("mode", "'single'"), ("themes", f"['{THEME}']"), ("lock-enabled", "false")):
            subprocess.run(["gsettings", "set", "org.mate.screensaver", key, value], env=self.environment,
                           check=True, timeout=TOOL_TIMEOUT)

    def test_activate_shows_tarnels_first_picture_and_deactivate_ends_the_saver_with_status_0(self):
        # tarnel's first picture at a monitor's size: the first window's, or
        # the program's resized to the first monitor covered.
        size = tuple(self.COVERED[0][1:3]) if self.COVERED else (self.WIDTH, self.HEIGHT)
        expected = native_picture(self.PROGRAM, None if size == (512, 512) else size)
        self.assertEqual(expected.size, size, "the native program's window is not a monitor's size")
        seen = self.start_daemon("mate-screensaver", "--no-daemon", "--debug")
        self.activate(seen)
        self.shows_first_picture(expected, SCREEN_FILE, "after --activate")
        self.deactivate(seen)


class MateScreensaverOnTwoMonitors(MateScreensaver):
    """The same on a desk of two monitors of 640 x 480 side by side, on a
    screen of 1280 x 480, where only the left one shows the screen's output:
    mate-screensaver takes its monitors from GTK, which lists only those
    that show an output, so it makes one window, on the left monitor, and
    runs one saver in it, which draws one picture there at its size."""
    WIDTH, HEIGHT = 1280, 480
    MONITORS = (("LEFT", 640, 480, 0, 0), ("RIGHT", 640, 480, 640, 0))
    COVERED = MONITORS[:1]


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[4:])
