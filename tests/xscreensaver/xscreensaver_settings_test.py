#!/usr/bin/python3
"""Debian's xscreensaver-settings, with a settings file that names tarnel's
installed saver alone and xscreensaver running, on a private Xvfb of
1024 x 768: its Settings dialog for tarnel shows the Speed slider from
tarnel's settings file, which the test mounts over the system's folder of
them (in a mount namespace of its own, with a user namespace of its own when
not root). Saved with the slider dragged to its fast end, the saver's line
takes --speed 20; at its slow end, 1, the starting speed, no speed at all;
between them, a speed in fractions. The saver with each of those plays.

Both xscreensaver and its settings launch nothing as root, so as root (as CI
runs) they run as the unprivileged user nobody, with a home of their own.

Usage: xscreensaver_settings_test.py CMAKE BUILD_DIR PROGRAM [unittest arguments]
  CMAKE      cmake, which installs BUILD_DIR under a scratch root
  BUILD_DIR  the build whose installed tarnel-saver the settings are for
  PROGRAM    the native tarnel, whose first picture the screen must show
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from installed_saver import in_private_mounts, install, mount_over_system, plays, saver_processes  # noqa: E402
from web_helpers import TOOL_TIMEOUT, geometry, native_picture, run, start_xvfb, stop, wait_for, windows  # noqa: E402

if __name__ == "__main__":
    in_private_mounts("--map-current-user")

CMAKE, BUILD_DIR, PROGRAM = sys.argv[1:4]
WIDTH, HEIGHT = 1024, 768
USER_ID = 65534
# The settings files' folder, below the root the package is installed in.
CONFIG = "usr/share/xscreensaver/config"
# Where things are in the settings tool's windows, from their top left
# corners, as Debian's GTK lays them out: the Settings... button in the main
# window; in the Settings dialog, the slider's row, its two ends and Save.
SETTINGS_BUTTON = (812, 540)
SLIDER_ROW, SLIDER_LOW_END, SLIDER_HIGH_END = 83, 121, 245
SAVE_BUTTON = (308, 455)


class XScreenSaverSettings(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.scratch)
        os.chmod(self.scratch, 0o755)
        root = os.path.join(self.scratch, "root")
        self.saver = install(CMAKE, BUILD_DIR, root)
        mount_over_system(self, root, CONFIG)

        self.home = os.path.join(self.scratch, "home")
        os.mkdir(self.home)
        self.settings_file = os.path.join(self.home, ".xscreensaver")
        with open(self.settings_file, "w") as settings:
            settings.write("mode: one\nselected: 0\ntimeout: 0:30:00\nlock: False\nsplash: False\nfade: False\n"
                           f'programs: \\\n  "Tarnel" {self.saver} --root \\n\\\n')
        self.as_user = []
        if os.geteuid() == 0:
            for path in (self.home, self.settings_file):
                os.chown(path, USER_ID, USER_ID)
            self.as_user = ["setpriv", f"--reuid={USER_ID}", f"--regid={USER_ID}", "--clear-groups"]
        server = start_xvfb(WIDTH, HEIGHT)
        self.addCleanup(stop, server)
        self.environment = {"PATH": os.environ["PATH"], "DISPLAY": os.environ["DISPLAY"], "HOME": self.home,
                            "NO_AT_BRIDGE": "1"}
        # With xscreensaver running, its settings ask nothing about starting it.
        with open("xscreensaver.log", "w") as log:
            daemon = subprocess.Popen([*self.as_user, "xscreensaver", "-no-splash"], env=self.environment,
                                      stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(stop, daemon)
        wait_for("xscreensaver answering xscreensaver-command", lambda: subprocess.run(
            [*self.as_user, "xscreensaver-command", "-time"], env=self.environment, capture_output=True,
            timeout=TOOL_TIMEOUT).returncode == 0, seconds=60, every=0.2)
        with open("xscreensaver-settings.log", "w") as log:
            tool = subprocess.Popen([*self.as_user, "xscreensaver-settings"], env=self.environment,
                                    stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(stop, tool)
        self.tool = tool
        self.main_window = wait_for("xscreensaver-settings' window", lambda: self.window(WIDTH), seconds=60,
                                    every=0.2)

    def window(self, width):
        """The mapped window of the settings tool as wide as width, if any."""
        for window in windows("--onlyvisible", "--name", "^XScreenSaver"):
            if geometry(window)[2] == width:
                return window
        return None

    def saved_with_slider(self, pressed, released):
        """Opens the Settings dialog, presses on the slider at x = pressed
        (the knob comes there), drags it to x = released, saves, and returns
        the saver's words in the settings file once they have changed."""
        left, top = geometry(self.main_window)[:2]
        before = self.saver_line()
        run("xdotool", "mousemove", str(left + SETTINGS_BUTTON[0]), str(top + SETTINGS_BUTTON[1]), "click", "1")
        # The dialog opens beside the main window, off the screen: it is
        # brought onto it.
        dialog = wait_for("the Settings dialog", lambda: [window for window in windows(
            "--onlyvisible", "--name", "^XScreenSaver: Tarnel Settings$") if geometry(window)[2] != WIDTH],
            seconds=30, every=0.2)[0]
        run("xdotool", "windowmove", "--sync", dialog, "0", "0", "windowraise", dialog)
        run("xdotool", "mousemove", str(pressed), str(SLIDER_ROW), "mousedown", "1",
            "mousemove", str((pressed + released) // 2), str(SLIDER_ROW),
            "mousemove", str(released), str(SLIDER_ROW), "mouseup", "1")
        run("xdotool", "mousemove", *map(str, SAVE_BUTTON), "click", "1")
        return wait_for("the settings file written anew", lambda: self.saver_line() != before and self.saver_line(),
                        seconds=30, every=0.2, seen=self.programs_seen)

    def programs(self):
        """The settings file's programs, its lines joined where they go on."""
        with open(self.settings_file) as settings:
            text = settings.read().replace("\\\n", " ")
        return re.search(r"^programs:(.*)$", text, re.MULTILINE).group(1)

    def programs_seen(self):
        """The programs, for a failure's message."""
        return f"the programs: {self.programs()}"

    def saver_line(self):
        """The saver's command in the settings file: its words after the
        program, up to the \\n that ends it."""
        found = re.search(r'"Tarnel"\s+' + re.escape(self.saver) + r"(.*?)\\n", self.programs())
        return found.group(1).split() if found else None

    def test_the_speed_slider_writes_speeds_that_play(self):
        fast = self.saved_with_slider(SLIDER_HIGH_END, WIDTH // 2)
        self.assertEqual(fast, ["--root", "--speed", "20"], "the saver's words with the slider at its fast end")
        slow = self.saved_with_slider(SLIDER_LOW_END, 0)
        self.assertEqual(slow, ["--root"], "the saver's words with the slider at its slow end, the starting speed")
        between = self.saved_with_slider(SLIDER_LOW_END, (SLIDER_LOW_END + SLIDER_HIGH_END) // 2)
        self.assertEqual(between[:2], ["--root", "--speed"], "the saver's words with the slider between its ends")
        speed = float(between[2])
        self.assertTrue(1 < speed < 20 and speed != int(speed), f"the speed between the ends, {speed}, is no fraction")
        print(f"xscreensaver-settings wrote {fast}, {slow} and {between}", file=sys.stderr)

        # The tool goes, and with it its preview, for the saver to have the
        # screen.
        stop(self.tool)
        wait_for("the preview's saver ended with xscreensaver-settings", lambda: not saver_processes(self.saver),
                 seconds=30, every=0.1)
        expected = native_picture(PROGRAM, (WIDTH, HEIGHT))
        for words in (fast, slow, between):
            with self.subTest(words=words):
                plays(self, [self.saver, *words], self.environment, expected)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[4:])
