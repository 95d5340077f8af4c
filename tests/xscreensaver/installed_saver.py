"""What the tests of the installed tarnel-saver under the desktops' savers
share: the install into a scratch root, the saver's processes, and the
screen once it shows tarnel's first picture."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from web_helpers import TOOL_TIMEOUT, differing_pixels, run, same, wait_for, window_picture  # noqa: E402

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


def saver_processes(program):
    """The processes running program, the installed saver, that have not
    ended (a zombie has ended). A process runs it when its program is that
    very file, by whatever path it was started."""
    found = []
    file = os.stat(program)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            started = os.stat(f"/proc/{entry}/exe")
        except OSError:
            continue
        running = (started.st_dev, started.st_ino) == (file.st_dev, file.st_ino)
        state = process_state(entry)
        if running and state and state[0] != "Z":
            found.append(int(entry))
    return found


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
