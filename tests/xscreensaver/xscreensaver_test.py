#!/usr/bin/python3
"""Debian's xscreensaver runs the installed tarnel-saver, on a private Xvfb
of 512 x 512, with a settings file that names tarnel's saver alone:
-activate shows tarnel's first picture on the whole screen, pixel for pixel
the native program's in its window of that size, and -deactivate ends the
saver's process.

xscreensaver launches nothing as root, so as root (as CI runs) the daemon
and its commands run as the unprivileged user nobody, with a home of their
own.

Usage: xscreensaver_test.py CMAKE BUILD_DIR PROGRAM [unittest arguments]
  CMAKE      cmake, which installs BUILD_DIR under a scratch root
  BUILD_DIR  the build whose installed tarnel-saver xscreensaver runs
  PROGRAM    the native tarnel, whose first picture the screen must show
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from web_helpers import (TOOL_TIMEOUT, differing_pixels, native_picture, same, start_xvfb, stop,  # noqa: E402
                         wait_for, window_picture)

CMAKE, BUILD_DIR, PROGRAM = sys.argv[1:4]
SIZE = 512
# The unprivileged user that xscreensaver runs as under root: nobody.
USER_ID = 65534
# Where the screen is kept, in the test's own folder, for a look at it.
SCREEN_FILE = "xscreensaver-screen.png"


def saver_processes(program):
    """The processes running program, the installed saver, that have not
    ended (a zombie has ended)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            running = os.readlink(f"/proc/{entry}/exe") == program
            with open(f"/proc/{entry}/stat") as stat:
                ended = stat.read().rsplit(")", 1)[1].split()[0] == "Z"
        except OSError:
            continue
        if running and not ended:
            found.append(int(entry))
    return found


class XScreenSaver(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.scratch)
        # The user the saver runs as reaches the installed program through
        # the scratch folder.
        os.chmod(self.scratch, 0o755)
        root = os.path.join(self.scratch, "root")
        installed = subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", "/usr"],
                                   env=dict(os.environ, DESTDIR=root), capture_output=True, text=True,
                                   timeout=TOOL_TIMEOUT)
        self.assertEqual(installed.returncode, 0, f"cmake --install failed: {installed.stdout}{installed.stderr}")
        self.saver = os.path.join(root, "usr/libexec/xscreensaver/tarnel-saver")
        self.assertTrue(os.access(self.saver, os.X_OK), f"the install put no program at {self.saver}")
        # A saver that outlived a failing test goes with it.
        self.addCleanup(lambda: [os.kill(pid, signal.SIGKILL) for pid in saver_processes(self.saver)])

        home = os.path.join(self.scratch, "home")
        os.mkdir(home)
        with open(os.path.join(home, ".xscreensaver"), "w") as settings:
            settings.write("mode: one\nselected: 0\ntimeout: 0:30:00\nlock: False\nsplash: False\nfade: False\n"
                           f'programs: \\\n  "tarnel" {self.saver} -root \\n\\\n')
        as_user = []
        if os.geteuid() == 0:
            for path in (home, os.path.join(home, ".xscreensaver")):
                os.chown(path, USER_ID, USER_ID)
            as_user = ["setpriv", f"--reuid={USER_ID}", f"--regid={USER_ID}", "--clear-groups"]
        self.environment = dict(os.environ, HOME=home)
        self.environment.pop("XSCREENSAVER_WINDOW", None)
        self.as_user = as_user

        server = start_xvfb(SIZE, SIZE)
        self.addCleanup(stop, server)
        self.environment["DISPLAY"] = os.environ["DISPLAY"]

    def command(self, *words):
        """An xscreensaver-command as the daemon's user: its completed process."""
        return subprocess.run([*self.as_user, "xscreensaver-command", *words], env=self.environment,
                              capture_output=True, text=True, timeout=TOOL_TIMEOUT)

    def test_activate_shows_tarnels_first_picture_and_deactivate_ends_the_saver(self):
        expected = native_picture(PROGRAM)
        self.assertEqual(expected.size, (SIZE, SIZE), "the native program's window is not the screen's size")

        log_path = os.path.abspath("xscreensaver.log")
        with open(log_path, "w") as log:
            daemon = subprocess.Popen([*self.as_user, "xscreensaver", "-no-splash", "-verbose"],
                                      env=self.environment, stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(stop, daemon)

        def log_tail():
            with open(log_path) as log:
                return "xscreensaver's log ends: " + "".join(log.readlines()[-15:])

        wait_for("xscreensaver answering xscreensaver-command", lambda: self.command("-time").returncode == 0,
                 seconds=60, every=0.2, seen=log_tail)
        activated = self.command("-activate")
        self.assertEqual(activated.returncode, 0, f"-activate failed: {activated.stderr}")
        savers = wait_for("xscreensaver starting the installed tarnel-saver",
                          lambda: saver_processes(self.saver), seconds=60, every=0.1, seen=log_tail)
        self.assertEqual(len(savers), 1, f"more than one tarnel-saver runs: {savers}")

        screens = []

        def screen_shows_it():
            screens.append(window_picture("root"))
            del screens[:-1]
            return same(expected, screens[-1])

        def how_it_differs():
            pixels, box = differing_pixels(expected, screens[-1])
            return f"{len(pixels)} pixels differ, within {box}"
        try:
            wait_for("the screen showing tarnel's first picture, pixel for pixel", screen_shows_it,
                     seconds=60, every=0.2, seen=how_it_differs)
        finally:
            if screens:
                screens[-1].save(SCREEN_FILE)
                expected.save("tarnel-first-picture.png")
                print(f"the screen as xscreensaver showed it: {os.path.abspath(SCREEN_FILE)}", file=sys.stderr)

        deactivated = self.command("-deactivate")
        self.assertEqual(deactivated.returncode, 0, f"-deactivate failed: {deactivated.stderr}")
        wait_for("tarnel-saver ended after -deactivate", lambda: not saver_processes(self.saver),
                 seconds=30, every=0.1, seen=log_tail)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[4:])
