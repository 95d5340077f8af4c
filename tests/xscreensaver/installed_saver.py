"""What the tests of the installed tarnel-saver under the desktops' savers
share: the install into a scratch root, the saver's processes, and the
screen once it shows tarnel's first picture."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from web_helpers import TOOL_TIMEOUT, differing_pixels, same, wait_for, window_picture  # noqa: E402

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


def wait_for_screen(expected, screen_file, what, seconds=60):
    """Waits until the whole screen is expected, pixel for pixel; the last
    screen seen is kept in screen_file, for a look at it."""
    screens = []

    def screen_shows_it():
        screens.append(window_picture("root"))
        del screens[:-1]
        return same(expected, screens[-1])

    def how_it_differs():
        pixels, box = differing_pixels(expected, screens[-1])
        return f"{len(pixels)} pixels differ, within {box}"
    try:
        wait_for(f"the screen showing tarnel's first picture, pixel for pixel, {what}", screen_shows_it,
                 seconds=seconds, every=0.2, seen=how_it_differs)
    finally:
        if screens:
            screens[-1].save(screen_file)
