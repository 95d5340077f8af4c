#!/usr/bin/python3
"""Debian's xscreensaver runs the installed tarnel-saver, on a private Xvfb
of 512 x 512, with a settings file that names tarnel's saver alone.

XScreenSaver: -activate shows tarnel's first picture on the whole screen,
pixel for pixel the native program's in its window of that size, and
-deactivate ends the saver's process.

XScreenSaverStarts: 30 activations and deactivations in a row, each showing
that picture and each ending that saver's process; afterwards no saver
process or zombie is left, and the X server has no client that a saver could
leave behind: none of a saver's process, and none whose process has gone
(such as a connection that a saver's child still holds, or resources kept
with a close-down mode that retains them).

xscreensaver launches nothing as root, so as root (as CI runs) the daemon
and its commands run as the unprivileged user nobody, with a home of their
own.

Usage: xscreensaver_test.py CMAKE BUILD_DIR PROGRAM X_CLIENTS [unittest arguments]
  CMAKE      cmake, which installs BUILD_DIR under a scratch root
  BUILD_DIR  the build whose installed tarnel-saver xscreensaver runs
  PROGRAM    the native tarnel, whose first picture the screen must show
  X_CLIENTS  the build's x_clients, which lists the X server's clients
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from installed_saver import install, process_state, runs, saver_processes, set_monitors, wait_for_screen  # noqa: E402
from web_helpers import TOOL_TIMEOUT, native_picture, run, start_xvfb, stop, wait_for  # noqa: E402

CMAKE, BUILD_DIR, PROGRAM, X_CLIENTS = sys.argv[1:5]
SIZE = 512
# The unprivileged user that xscreensaver runs as under root: nobody.
USER_ID = 65534
# Where the screen is kept, in the test's own folder, for a look at it.
SCREEN_FILE = "xscreensaver-screen.png"
STARTS = 30


class XScreenSaverFixture(unittest.TestCase):
    """The installed saver, a home whose settings name it alone, a private
    Xvfb, and the daemon, once it answers."""

    # The X server's screen, and the monitors that RandR splits it into
    # before the daemon starts (none: the screen is one monitor).
    screen = (SIZE, SIZE)
    monitors = ()

    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.scratch)
        # The user the saver runs as reaches the installed program through
        # the scratch folder.
        os.chmod(self.scratch, 0o755)
        self.saver = install(CMAKE, BUILD_DIR, os.path.join(self.scratch, "root"))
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

        server = start_xvfb(*self.screen)
        self.addCleanup(stop, server)
        self.environment["DISPLAY"] = os.environ["DISPLAY"]
        set_monitors(self.monitors)

        # tarnel's first picture at a monitor's size: the first window's, or
        # the program's resized to the first monitor's.
        size = tuple(self.monitors[0][1:3]) if self.monitors else self.screen
        self.expected = native_picture(PROGRAM, None if size == (SIZE, SIZE) else size)
        self.assertEqual(self.expected.size, size, "the native program's window is not a monitor's size")

        self.log_path = os.path.abspath("xscreensaver.log")
        with open(self.log_path, "w") as log:
            # setpriv runs xscreensaver in its own process.
            self.daemon = subprocess.Popen([*self.as_user, "xscreensaver", "-no-splash", "-verbose"],
                                           env=self.environment, stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(stop, self.daemon)
        wait_for("xscreensaver answering xscreensaver-command", lambda: self.command("-time").returncode == 0,
                 seconds=60, every=0.2, seen=self.log_tail)

    def log_tail(self):
        with open(self.log_path) as log:
            return "xscreensaver's log ends: " + "".join(log.readlines()[-15:])

    def command(self, *words):
        """An xscreensaver-command as the daemon's user: its completed process."""
        return subprocess.run([*self.as_user, "xscreensaver-command", *words], env=self.environment,
                              capture_output=True, text=True, timeout=TOOL_TIMEOUT)

    def activate(self, what):
        """-activate, until the screen shows tarnel's first picture: the
        saver's process."""
        activated = self.command("-activate")
        self.assertEqual(activated.returncode, 0, f"-activate failed {what}: {activated.stderr}")
        savers = wait_for(f"xscreensaver starting the installed tarnel-saver {what}",
                          lambda: saver_processes(self.saver), seconds=60, every=0.05, seen=self.log_tail)
        self.assertEqual(len(savers), 1, f"more than one tarnel-saver runs {what}: {savers}")
        try:
            wait_for_screen(self.expected, SCREEN_FILE, what)
        except AssertionError:
            self.expected.save("tarnel-first-picture.png")
            print(f"the screen as xscreensaver showed it: {os.path.abspath(SCREEN_FILE)}", file=sys.stderr)
            raise
        return savers[0]

    def deactivate(self, saver, what):
        """-deactivate, until that saver's process has ended."""
        deactivated = self.command("-deactivate")
        self.assertEqual(deactivated.returncode, 0, f"-deactivate failed {what}: {deactivated.stderr}")
        wait_for(f"tarnel-saver {saver} ended after -deactivate {what}",
                 lambda: (process_state(saver) or "Z")[0] == "Z", seconds=30, every=0.05, seen=self.log_tail)


def descendants(pid):
    """The processes below pid, zombies included, each as (pid, its name).
    A saver's process below the daemon once it has ended is a zombie."""
    children = {}
    for entry in os.listdir("/proc"):
        state = process_state(entry) if entry.isdigit() else None
        if state:
            children.setdefault(state[1], []).append(int(entry))
    found, below = [], list(children.get(pid, []))
    while below:
        child = below.pop()
        try:
            with open(f"/proc/{child}/comm") as comm:
                found.append((child, comm.read().strip()))
        except OSError:
            continue
        below.extend(children.get(child, []))
    return found


def x_clients():
    """The X server's clients but its own and the lister's, as X-Resource
    counts them: each as its process id (-1 where the server knows none)
    and its counts of windows, pixmaps, GCs and colormaps."""
    clients = []
    for line in run(X_CLIENTS).splitlines():
        base, pid, *counts = line.split()
        if int(base, 16) != 0:
            clients.append((int(pid), " ".join(counts)))
    return clients


def left_by_a_saver(program, savers):
    """The X server's clients that a saver could leave behind, one line
    each: those of a process running program, the installed saver, those
    whose process has ended, named by their start where it is one of
    savers, the process ids of the savers started, and those whose process
    the server does not know. The clients of the daemon and of its helpers
    are not among them while their processes run; a connection whose
    process has just ended is, until the server closes it."""
    left = []
    for pid, counts in x_clients():
        if runs(pid, program):
            left.append(f"the client of tarnel-saver {pid}, running: {counts}")
        elif pid < 0:
            left.append(f"a client whose process the server does not know: {counts}")
        elif (process_state(pid) or "Z")[0] == "Z":
            whose = f"tarnel-saver {pid} of start {savers.index(pid) + 1}" if pid in savers else f"process {pid}"
            left.append(f"the client of {whose}, which has ended: {counts}")
    return left


class XScreenSaver(XScreenSaverFixture):
    def test_activate_shows_tarnels_first_picture_and_deactivate_ends_the_saver(self):
        saver = self.activate("after -activate")
        self.deactivate(saver, "after -deactivate")


class XScreenSaverStarts(XScreenSaverFixture):
    def test_thirty_starts_each_show_the_first_picture_and_leave_nothing(self):
        savers = []
        for start in range(1, STARTS + 1):
            what = f"(start {start} of {STARTS})"
            savers.append(self.activate(what))
            self.deactivate(savers[-1], what)

        self.assertEqual(saver_processes(self.saver), [], f"saver processes left after {STARTS} starts")
        zombies = [pid for pid, name in descendants(self.daemon.pid) if name == "tarnel-saver"]
        self.assertEqual(zombies, [], f"saver zombies left under xscreensaver after {STARTS} starts")
        # The server closes a connection once it has read its end, which on
        # a busy machine it may do a second or more after the process ended.
        wait_for(f"no X client of a saver's left after {STARTS} starts, nor one whose process has gone",
                 lambda: not left_by_a_saver(self.saver, savers), seconds=30, every=0.2,
                 seen=lambda: left_by_a_saver(self.saver, savers))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[5:])
