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
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

# Where this test runs, the system's folders are mounted over; the rest of
# the machine sees none of it.
PRIVATE_MOUNTS = "TARNEL_PRIVATE_MOUNTS"
if __name__ == "__main__" and PRIVATE_MOUNTS not in os.environ:
    user = [] if os.geteuid() == 0 else ["--user", "--map-root-user"]
    os.execvpe("unshare", ["unshare", *user, "--mount", "--propagation", "private", sys.executable, *sys.argv],
               dict(os.environ, **{PRIVATE_MOUNTS: "1"}))

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "xscreensaver"))
from installed_saver import ENTRY_PATH, install, saver_processes, set_monitors, wait_for_screen  # noqa: E402
from web_helpers import TOOL_TIMEOUT, native_picture, read_line, start_xvfb, stop, wait_for  # noqa: E402

CMAKE, BUILD_DIR, PROGRAM = sys.argv[1:4]
SIZE = 512
# The id mate-screensaver gives the entry: its folder below applications/
# and its name.
THEME = "screensavers-tarnel-saver"
# Where the screen is kept, in the test's own folder, for a look at it.
SCREEN_FILE = "mate-screensaver-screen.png"


class MateScreensaver(unittest.TestCase):
    # The X server's screen, the monitors that RandR splits it into before
    # the daemon starts (none: the screen is one monitor), and those of them
    # that the daemon gives a window and a saver of its own.
    screen = (SIZE, SIZE)
    monitors = ()
    covered = ()

    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.scratch)
        root = os.path.join(self.scratch, "root")
        self.saver = install(CMAKE, BUILD_DIR, root)
        self.assertTrue(os.path.isfile(os.path.join(root, ENTRY_PATH)), f"the install put no entry at {ENTRY_PATH}")
        # The package's folders, each in its place on the system; the mounts
        # go with the test's namespace.
        for folder in (os.path.dirname(self.saver), os.path.dirname(os.path.join(root, ENTRY_PATH))):
            system_folder = "/" + os.path.relpath(folder, root)
            self.assertTrue(os.path.isdir(system_folder), f"no {system_folder} to mount the installed one over")
            subprocess.run(["mount", "--bind", folder, system_folder], check=True, timeout=TOOL_TIMEOUT)
        # A saver that outlived a failing test goes with it.
        self.addCleanup(lambda: [os.kill(pid, signal.SIGKILL) for pid in saver_processes(self.saver)])

        server = start_xvfb(*self.screen)
        self.addCleanup(stop, server)
        set_monitors(self.monitors)
        # A desktop of MATE's, for mate-screensaver reads the entries marked
        # for MATE; with none of the accessibility bus, which would outlive
        # the test.
        self.environment = {"PATH": os.environ["PATH"], "DISPLAY": os.environ["DISPLAY"],
                            "XDG_CURRENT_DESKTOP": "MATE", "NO_AT_BRIDGE": "1"}
        for name in ("HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"):
            self.environment[name] = os.path.join(self.scratch, name.lower())
            os.mkdir(self.environment[name], 0o700)

        with open("dbus-daemon.log", "w") as log:
            bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                                   env=self.environment, stdout=subprocess.PIPE, stderr=log, text=True)
        self.addCleanup(stop, bus)
        with bus.stdout:
            self.environment["DBUS_SESSION_BUS_ADDRESS"] = read_line(bus.stdout, "dbus-daemon's address").strip()
        for key, value in (("mode", "'single'"), ("themes", f"['{THEME}']"), ("lock-enabled", "false")):
            subprocess.run(["gsettings", "set", "org.mate.screensaver", key, value], env=self.environment,
                           check=True, timeout=TOOL_TIMEOUT)

    def command(self, *words):
        """A mate-screensaver-command: its completed process."""
        return subprocess.run(["mate-screensaver-command", *words], env=self.environment,
                              capture_output=True, text=True, timeout=TOOL_TIMEOUT)

    def test_activate_shows_tarnels_first_picture_and_deactivate_ends_the_saver_with_status_0(self):
        # tarnel's first picture at a monitor's size: the first window's, or
        # the program's resized to the first monitor's.
        size = tuple(self.monitors[0][1:3]) if self.monitors else self.screen
        expected = native_picture(PROGRAM, None if size == (SIZE, SIZE) else size)
        self.assertEqual(expected.size, size, "the native program's window is not a monitor's size")

        log_path = os.path.abspath("mate-screensaver.log")
        with open(log_path, "w") as log:
            daemon = subprocess.Popen(["mate-screensaver", "--no-daemon", "--debug"], env=self.environment,
                                      stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(stop, daemon)

        def log_tail():
            with open(log_path) as log:
                return "mate-screensaver's log ends: " + "".join(log.readlines()[-15:])

        wait_for("mate-screensaver answering mate-screensaver-command",
                 lambda: self.command("--query").returncode == 0, seconds=60, every=0.2, seen=log_tail)
        activated = self.command("--activate")
        self.assertEqual(activated.returncode, 0, f"--activate failed: {activated.stderr}")
        # One on each monitor covered.
        count = max(1, len(self.covered))
        savers = wait_for(f"mate-screensaver starting the installed tarnel-saver {count} times",
                          lambda: len(saver_processes(self.saver)) >= count and saver_processes(self.saver),
                          seconds=60, every=0.05, seen=log_tail)
        self.assertEqual(len(savers), count, f"not {count} tarnel-savers run: {savers}")
        # Each saver is mate-screensaver's child: strace, which follows it
        # from here, tells how it ends.
        traces = []
        for number, saver in enumerate(savers):
            trace_path = os.path.abspath(f"tarnel-saver-end-{number + 1}.txt")
            trace = subprocess.Popen(["strace", "-q", "-e", "trace=none", "-e", "signal=none", "-o", trace_path,
                                      "-p", str(saver)])
            self.addCleanup(stop, trace)
            traces.append((trace, trace_path))

        try:
            wait_for_screen(expected, SCREEN_FILE, "after --activate", monitors=self.covered)
        finally:
            print(f"the screen as mate-screensaver showed it: {os.path.abspath(SCREEN_FILE)}", file=sys.stderr)

        deactivated = self.command("--deactivate")
        self.assertEqual(deactivated.returncode, 0, f"--deactivate failed: {deactivated.stderr}")
        wait_for("every tarnel-saver ended after --deactivate", lambda: not saver_processes(self.saver),
                 seconds=30, every=0.05, seen=log_tail)
        for (trace, trace_path), saver in zip(traces, savers):
            trace.wait(timeout=30)
            with open(trace_path) as lines:
                end = lines.read().strip().splitlines()[-1:]
            self.assertEqual(end, ["+++ exited with 0 +++"],
                             f"tarnel-saver {saver} did not end with status 0 after --deactivate")


class MateScreensaverOnTwoMonitors(MateScreensaver):
    """The same on a desk of two monitors of 640 x 480 side by side, on a
    screen of 1280 x 480, where only the left one shows the screen's output:
    mate-screensaver takes its monitors from GTK, which lists only those
    that show an output, so it makes one window, on the left monitor, and
    runs one saver in it, which draws one picture there at its size."""
    screen = (1280, 480)
    monitors = (("LEFT", 640, 480, 0, 0), ("RIGHT", 640, 480, 640, 0))
    covered = monitors[:1]


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[4:])
