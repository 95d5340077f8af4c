"""What the tests of the installed tarnel-saver under the desktops' savers
share: the install into a scratch root, the saver's processes, the screen
once it shows tarnel's first picture, and the session of a desktop's saver
daemon, with the installed folders mounted over the system's."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from web_helpers import (TOOL_TIMEOUT, differing_pixels, run, read_line, same, start_xvfb, stop, wait_for,  # noqa: E402
                         window_picture)

# Where the package puts the saver and its entry, under the root it is
# installed in.
SAVER_PATH = "usr/libexec/xscreensaver/tarnel-saver"
ENTRY_PATH = "usr/share/applications/screensavers/tarnel-saver.desktop"


def install(cmake, build_dir, root):
    """Installs build_dir with cmake --install under root, as the package
    does (prefix /usr), and returns the installed saver's path there."""
    installed = subprocess.run([cmake, "--install", build_dir, "--prefix", "/usr"],
                               env=dict(os.environ, DESTDIR=root), capture_output=True, text=True,
                               timeout=TOOL_TIMEOUT)
    if installed.returncode != 0:
        raise AssertionError(f"cmake --install failed: {installed.stdout}{installed.stderr}")
    saver = os.path.join(root, SAVER_PATH)
    if not os.access(saver, os.X_OK):
        raise AssertionError(f"the install put no program at {saver}")
    return saver


def process_state(pid):
    """A process's state letter (Z for a zombie) and its parent, or None
    once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return fields[0], int(fields[1])


def runs(pid, program):
    """Whether the process pid, not ended (a zombie has ended), runs
    program: its program is that very file, by whatever path it was
    started."""
    try:
        started, file = os.stat(f"/proc/{pid}/exe"), os.stat(program)
    except OSError:
        return False
    state = process_state(pid)
    return (started.st_dev, started.st_ino) == (file.st_dev, file.st_ino) and bool(state) and state[0] != "Z"


def saver_processes(program):
    """The processes running program, the installed saver, that have not
    ended."""
    return [int(entry) for entry in os.listdir("/proc") if entry.isdigit() and runs(entry, program)]


def wait_for_screen(expected, screen_file, what, seconds=60, monitors=()):
    """Waits until the whole screen is expected, pixel for pixel, or with
    monitors, each (name, width, height, x, y), each of them; the last screen
    seen is kept in screen_file, for a look at it."""
    screens = []
    parts = [(name, (x, y, x + width, y + height)) for name, width, height, x, y in monitors]

    def shown():
        return [(name, screens[-1].crop(box)) for name, box in parts] or [("the screen", screens[-1])]

    def screen_shows_it():
        screens.append(window_picture("root"))
        del screens[:-1]
        return all(same(expected, picture) for _, picture in shown())

    def how_it_differs():
        described = []
        for name, picture in shown():
            pixels, box = differing_pixels(expected, picture)
            described.append(f"{name}: {len(pixels)} pixels differ, within {box}")
        return "; ".join(described)
    try:
        wait_for(f"the screen showing tarnel's first picture, pixel for pixel, {what}", screen_shows_it,
                 seconds=seconds, every=0.2, seen=how_it_differs)
    finally:
        if screens:
            screens[-1].save(screen_file)


def set_monitors(monitors):
    """Splits the X server's screen into RandR monitors, each (name, width,
    height, x, y), the first showing the screen's output; Xinerama then lists
    them as its screens too. The server runs with -noreset, or they would go
    with its last client."""
    for number, (name, width, height, x, y) in enumerate(monitors):
        # Millimetres at 96 dots an inch.
        size = f"{width}/{width * 254 // 960}x{height}/{height * 254 // 960}+{x}+{y}"
        run("xrandr", "--setmonitor", name, size, "screen" if number == 0 else "none")
    if monitors:
        listed = run("xrandr", "--listmonitors").splitlines()[0]
        if listed != f"Monitors: {len(monitors)}":
            raise AssertionError(f"xrandr --listmonitors says {listed!r}, not {len(monitors)}")


# Where a test runs in a mount namespace of its own, the system's folders are
# mounted over; the rest of the machine sees none of it.
PRIVATE_MOUNTS = "TARNEL_PRIVATE_MOUNTS"


def in_private_mounts(user_map="--map-root-user"):
    """Runs this script again, once, in a mount namespace of its own (with a
    user namespace of its own when not root, where the user is root, or with
    --map-current-user the user it is)."""
    if PRIVATE_MOUNTS in os.environ:
        return
    user = [] if os.geteuid() == 0 else ["--user", user_map]
    os.execvpe("unshare", ["unshare", *user, "--mount", "--propagation", "private", sys.executable, *sys.argv],
               dict(os.environ, **{PRIVATE_MOUNTS: "1"}))


def mount_over_system(test, root, folder):
    """Mounts the scratch root's folder over the system's, which must be
    there, until the test case ends."""
    system_folder = "/" + folder
    test.assertTrue(os.path.isdir(system_folder), f"no {system_folder} to mount the installed one over")
    subprocess.run(["mount", "--bind", os.path.join(root, folder), system_folder], check=True, timeout=TOOL_TIMEOUT)
    # The next test case's mount goes over the system's folder again.
    test.addCleanup(subprocess.run, ["umount", system_folder], check=True, timeout=TOOL_TIMEOUT)


def plays(test, command, environment, expected):
    """The installed saver, run with command, shows expected on the whole
    screen, then plays on from it, and ends with status 0 on SIGTERM,
    printing nothing. Its last screen and its stderr are kept in files
    named after its options."""
    name = "tarnel-saver" + "".join(command[1:])
    with open(name + ".stderr", "w+") as errors:
        saver = subprocess.Popen(command, env=environment, stderr=errors)
        test.addCleanup(lambda: saver.poll() is None and saver.kill())
        try:
            wait_for_screen(expected, name + ".png", f"with {name}")
            wait_for(f"the saver with {name} playing on from its first picture",
                     lambda: not same(expected, window_picture("root")), seconds=60, every=0.2)
        finally:
            if saver.poll() is not None:
                errors.seek(0)
                print(f"the saver with {name} ended with status {saver.returncode}: {errors.read()}", file=sys.stderr)
        saver.send_signal(signal.SIGTERM)
        test.assertEqual(saver.wait(timeout=30), 0, f"the saver with {name} ended after SIGTERM")
        errors.seek(0)
        test.assertEqual(errors.read(), "", f"the saver with {name} wrote to stderr")


class DesktopSaver(unittest.TestCase):
    """A desktop's saver, run by the script's test cases in a mount namespace
    of its own (in_private_mounts()): the saver and its entry installed
    under a scratch root, and that root's FOLDERS mounted over the system's,
    writing nothing into them; a private Xvfb of WIDTH x HEIGHT; a home of
    its own, on a D-Bus session bus of its own, with XDG_CURRENT_DESKTOP
    DESKTOP, for the saver reads the entries marked for its desktop, and
    none of the accessibility bus, which would outlive the test. The
    daemon's command tool is COMMAND. The script's first three arguments
    are cmake, the build it installs, and the native tarnel."""

    CMAKE, BUILD_DIR, PROGRAM = sys.argv[1:4]
    DESKTOP = COMMAND = None
    FOLDERS = (os.path.dirname(SAVER_PATH), os.path.dirname(ENTRY_PATH))
    WIDTH = HEIGHT = 512
    # The monitors that RandR splits the screen into before the daemon
    # starts, each (name, width, height, x, y) (none: the screen is one
    # monitor), and those of them that the daemon gives a window and a saver
    # of its own.
    MONITORS = COVERED = ()

    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.scratch)
        self.root = os.path.join(self.scratch, "root")
        self.saver = install(self.CMAKE, self.BUILD_DIR, self.root)
        self.assertTrue(os.path.isfile(os.path.join(self.root, ENTRY_PATH)),
                        f"the install put no entry at {ENTRY_PATH}")
        for folder in self.FOLDERS:
            mount_over_system(self, self.root, folder)
        # A saver that outlived a failing test goes with it.
        self.addCleanup(lambda: [os.kill(pid, signal.SIGKILL) for pid in saver_processes(self.saver)])

        server = start_xvfb(self.WIDTH, self.HEIGHT)
        self.addCleanup(stop, server)
        set_monitors(self.MONITORS)
        self.environment = {"PATH": os.environ["PATH"], "DISPLAY": os.environ["DISPLAY"],
                            "XDG_CURRENT_DESKTOP": self.DESKTOP, "NO_AT_BRIDGE": "1"}
        for name in ("HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"):
            self.environment[name] = os.path.join(self.scratch, name.lower())
            os.mkdir(self.environment[name], 0o700)
        with open("dbus-daemon.log", "w") as log:
            bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                                   env=self.environment, stdout=subprocess.PIPE, stderr=log, text=True)
        self.addCleanup(stop, bus)
        with bus.stdout:
            self.environment["DBUS_SESSION_BUS_ADDRESS"] = read_line(bus.stdout, "dbus-daemon's address").strip()

    def run_in_session(self, *command):
        """A tool run in the session: its completed process."""
        return subprocess.run(command, env=self.environment, capture_output=True, text=True, timeout=TOOL_TIMEOUT)

    def command(self, *words):
        """The daemon's command tool: its completed process."""
        return self.run_in_session(self.COMMAND, *words)

    def start_daemon(self, *command):
        """Starts the daemon, its output into a log named after it, and waits
        until it answers its command tool; what the log ends with, for a
        failure's message."""
        log_path = os.path.abspath(os.path.basename(command[0]) + ".log")
        with open(log_path, "w") as log:
            daemon = subprocess.Popen(command, env=self.environment, stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(stop, daemon)

        def log_tail():
            with open(log_path) as log:
                return f"{command[0]}'s log ends: " + "".join(log.readlines()[-15:])
        wait_for(f"{command[0]} answering {self.COMMAND}", lambda: self.command("--query").returncode == 0,
                 seconds=60, every=0.2, seen=log_tail)
        return log_tail

    def activate(self, seen):
        """--activate: the saver processes it starts, one on each monitor
        covered, once they run, each followed by strace, which tells how it
        ends (it is the daemon's child), into a file named after the command
        tool."""
        activated = self.command("--activate")
        self.assertEqual(activated.returncode, 0, f"--activate failed: {activated.stderr}")
        count = max(1, len(self.COVERED))
        savers = wait_for(f"the daemon starting the installed tarnel-saver {count} times",
                          lambda: len(saver_processes(self.saver)) >= count and saver_processes(self.saver),
                          seconds=60, every=0.05, seen=seen)
        self.assertEqual(len(savers), count, f"not {count} tarnel-savers run: {savers}")
        self.traces = []
        for number, saver in enumerate(savers):
            path = os.path.abspath(f"tarnel-saver-end-{self.COMMAND}-{number + 1}.txt")
            trace = subprocess.Popen(["strace", "-q", "-e", "trace=none", "-e", "signal=none", "-o", path,
                                      "-p", str(saver)])
            self.addCleanup(stop, trace)
            self.traces.append((saver, trace, path))
        return savers

    def deactivate(self, seen):
        """--deactivate, which must end every saver with status 0, leaving no
        process of it."""
        deactivated = self.command("--deactivate")
        self.assertEqual(deactivated.returncode, 0, f"--deactivate failed: {deactivated.stderr}")
        wait_for("every tarnel-saver ended after --deactivate", lambda: not saver_processes(self.saver),
                 seconds=30, every=0.05, seen=seen)
        for saver, trace, path in self.traces:
            trace.wait(timeout=30)
            with open(path) as lines:
                end = lines.read().strip().splitlines()[-1:]
            self.assertEqual(end, ["+++ exited with 0 +++"],
                             f"tarnel-saver {saver} did not end with status 0 after --deactivate")

    def shows_first_picture(self, expected, screen_file, what):
        """Waits for the screen to show expected, pixel for pixel, and says
        where the last screen is kept."""
        try:
            wait_for_screen(expected, screen_file, what, monitors=self.COVERED)
        finally:
            print(f"the screen as the saver showed it: {os.path.abspath(screen_file)}", file=sys.stderr)
