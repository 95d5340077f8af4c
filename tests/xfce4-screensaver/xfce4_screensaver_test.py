#!/usr/bin/python3
"""Debian's xfce4-screensaver (4.18, in Debian 13) runs the installed
tarnel-saver, with its settings naming tarnel's entry alone, as the
mate-screensaver test does (a mount namespace of its own, where the scratch
root's folders are mounted over the system's; a D-Bus session bus and a home
of its own, XDG_CURRENT_DESKTOP XFCE).

XfceScreensaver: on an Xvfb of 512 x 512 it finds the entry where the
package puts it and runs its command as it stands; --activate shows tarnel's
first picture on the whole screen, pixel for pixel the native program's in
its window of that size, and --deactivate ends the saver with status 0,
leaving no process of it.

XfceSpeedSlider: on an Xvfb of 800 x 600, its Configure dialog
(xfce4-screensaver-configure.py), which reads tarnel's xscreensaver settings
file, writes for the Speed slider's positions, dragged across it from end
to end, the arguments --speed 1 to --speed 20, every whole number, and no
other (it writes the whole part of the slider's value); each gives a saver
that shows tarnel's first picture at that size and then plays on, and ends
with status 0 on SIGTERM; the slider's low end, through --activate, runs
the saver with --speed 1.

ReleaseWithoutXfceSaver: where xfce4-screensaver is not installed, this
release's package lists must offer none (Debian 12 has none); the test then
says that the release has no Xfce saver.

Usage: xfce4_screensaver_test.py CMAKE BUILD_DIR PROGRAM [unittest arguments]
  CMAKE      cmake, which installs BUILD_DIR under a scratch root
  BUILD_DIR  the build whose installed tarnel-saver xfce4-screensaver runs
  PROGRAM    the native tarnel, whose first picture the screen must show
"""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "xscreensaver"))
from installed_saver import SAVER_PATH, DesktopSaver, in_private_mounts, plays  # noqa: E402
from web_helpers import TOOL_TIMEOUT, find_window, geometry, native_picture, run, stop, wait_for  # noqa: E402

DAEMON = "xfce4-screensaver"
if __name__ == "__main__" and shutil.which(DAEMON):
    in_private_mounts()

# The id xfce4-screensaver gives the entry: its folder below applications/
# and its name; its settings' channel, and the arguments it adds to the
# entry's command.
THEME = "screensavers-tarnel-saver"
CHANNEL = "xfce4-screensaver"
ARGUMENTS = "/screensavers/tarnel-saver/arguments"
# The command that the installed entry gives.
ENTRY_COMMAND = ["/" + SAVER_PATH, "--root"]
# What the Configure dialog should write for the slider's positions: its
# speeds from 1 to 20, whole numbers, as xfce4-screensaver writes them.
SLIDER_ARGUMENTS = {f"--speed {speed}" for speed in range(1, 21)}
LOW_END, HIGH_END = "--speed 1", "--speed 20"
# The speed slider's knob in the Configure dialog, and the row it moves
# along, from the dialog's top left corner, as Debian 13's GTK lays it out.
KNOB_AT_LOW_END = (93, 87)


class XfceSaver(DesktopSaver):
    DESKTOP = "XFCE"
    COMMAND = "xfce4-screensaver-command"

    def setUp(self):
        super().setUp()
        # One saver, tarnel's, and nothing that locks the screen or starts
        # the saver by itself.
        for key, kind, value in (("/saver/mode", "int", "2"), ("/lock/enabled", "bool", "false"),
                                 ("/lock/saver-activation/enabled", "bool", "false"),
                                 ("/saver/idle-activation/enabled", "bool", "false")):
            self.set(key, "-t", kind, "-s", value)
        self.set("/saver/themes/list", "-a", "-t", "string", "-s", THEME)

    def set(self, key, *value):
        done = self.run_in_session("xfconf-query", "-c", CHANNEL, "-p", key, "-n", *value)
        self.assertEqual(done.returncode, 0, f"xfconf-query could not set {key}: {done.stderr}")

    def arguments(self):
        """The arguments stored for tarnel's saver, or None."""
        done = self.run_in_session("xfconf-query", "-c", CHANNEL, "-p", ARGUMENTS)
        return done.stdout.strip() if done.returncode == 0 else None

    def activate_and_check(self, expected, command, screen_file):
        """Starts the daemon; --activate runs command and shows expected on the
        whole screen; --deactivate ends it with status 0."""
        seen = self.start_daemon(DAEMON, "--debug")
        saver, = self.activate(seen)
        with open(f"/proc/{saver}/cmdline") as words:
            self.assertEqual(words.read().split("\0")[:-1], command, "the saver's command is not the entry's")
        self.shows_first_picture(expected, screen_file, "after --activate")
        self.deactivate(seen)


class XfceScreensaver(XfceSaver):
    def test_activate_shows_tarnels_first_picture_and_deactivate_ends_the_saver_with_status_0(self):
        expected = native_picture(self.PROGRAM)
        self.assertEqual(expected.size, (self.WIDTH, self.HEIGHT),
                         "the native program's window is not the screen's size")
        self.activate_and_check(expected, ENTRY_COMMAND, "xfce4-screensaver-screen.png")


class XfceSpeedSlider(XfceSaver):
    WIDTH, HEIGHT = 800, 600
    # The Configure dialog reads the settings file where the package puts it.
    FOLDERS = (*XfceSaver.FOLDERS, "usr/share/xscreensaver/config")

    def configure(self):
        """The Configure dialog for tarnel's saver: its window's place and
        size."""
        dialog = subprocess.Popen(["xfce4-screensaver-configure.py", "tarnel-saver"], env=self.environment,
                                  stdout=subprocess.DEVNULL)
        self.addCleanup(stop, dialog)
        self.dialog = dialog
        return geometry(find_window("^Tarnel$", dialog))

    def written_after(self, *xdotool):
        """The arguments stored once xdotool has done what it is given."""
        run("xdotool", *xdotool)
        return self.arguments()

    def stored_after(self, expected, what, *xdotool):
        """Waits, once xdotool has done what it is given, for the dialog to
        store expected, which it does as it hears the change."""
        run("xdotool", *xdotool)
        wait_for(f"{what}: '{expected}' stored", lambda: self.arguments() == expected, seconds=30,
                 seen=lambda: f"'{self.arguments()}' stored")

    def test_every_speed_the_configure_slider_writes_plays(self):
        left, top, width, _ = self.configure()
        knob_x, row = left + KNOB_AT_LOW_END[0], top + KNOB_AT_LOW_END[1]
        # A click on the knob gives the slider the keys.
        run("xdotool", "mousemove", str(knob_x), str(row), "click", "1")
        self.stored_after(HIGH_END, "the slider's high end", "key", "End")
        self.stored_after(LOW_END, "the slider's low end", "key", "Home")
        # Dragged from its low end to the dialog's right edge, a pixel at a
        # time: every position it passes; then back, past its low end.
        written = set()
        run("xdotool", "mousemove", str(knob_x), str(row), "mousedown", "1")
        for x in range(knob_x, left + width):
            written.add(self.written_after("mousemove", str(x), str(row)))
        self.stored_after(LOW_END, "the slider dragged back past its low end", "mousemove", str(left), str(row),
                          "mouseup", "1")
        stop(self.dialog)
        self.assertEqual(written, SLIDER_ARGUMENTS, "the arguments written for the slider's positions")

        expected = native_picture(self.PROGRAM, (self.WIDTH, self.HEIGHT))
        for arguments in sorted(written, key=lambda words: int(words.split()[-1])):
            with self.subTest(arguments=arguments):
                plays(self, [*ENTRY_COMMAND, *arguments.split()], self.environment, expected)
        self.activate_and_check(expected, [*ENTRY_COMMAND, *LOW_END.split()], "xfce4-screensaver-low-end.png")


class ReleaseWithoutXfceSaver(unittest.TestCase):
    def test_this_release_offers_no_xfce4_screensaver(self):
        offered = subprocess.run(["apt-cache", "policy", DAEMON], capture_output=True, text=True,
                                 timeout=TOOL_TIMEOUT).stdout
        candidates = [line.split()[1] for line in offered.splitlines() if line.strip().startswith("Candidate:")]
        self.assertIn(candidates, ([], ["(none)"]),
                      f"{DAEMON} is offered but not installed: sh scripts/install-deps test installs it")
        with open("/etc/os-release") as release:
            name = dict(line.rstrip("\n").split("=", 1) for line in release if "=" in line)["PRETTY_NAME"]
        print(f"{name.strip(chr(34))} has no Xfce saver: its package lists offer no {DAEMON}", file=sys.stderr)


if __name__ == "__main__":
    cases = ["XfceScreensaver", "XfceSpeedSlider"] if shutil.which(DAEMON) else ["ReleaseWithoutXfceSaver"]
    unittest.main(argv=sys.argv[:1] + (sys.argv[4:] or cases))
