"""The page in Firefox ESR, driven as a user drives it.

Debian has no driver for Firefox, so the test works from outside the browser,
on a private Xvfb whose screen is the size of the desktop's window, 512 x 512:
scripts/web-browser opens tarnel.html?fill in kiosk mode in a window of that
size at the screen's top left, the keys go to the focused window through
XTest (xdotool) and the pictures come from the window (import). In kiosk
mode the page is the whole window, and with ?fill the canvas is the whole
page: the canvas is the window, pixel for pixel. The Linux program runs on
the same screen first, in its own 512 x 512 window, and gives the pictures
the page is held against. As root, scripts/web-browser starts Firefox with
its sandboxes off (MOZ_DISABLE_CONTENT_SANDBOX, MOZ_DISABLE_RDD_SANDBOX,
MOZ_DISABLE_SOCKET_PROCESS_SANDBOX), without which its content processes die
at start.

Environment: TARNEL_PAGE (tarnel.html), TARNEL_WEB_BROWSER
(scripts/web-browser), TARNEL_HOST_PROGRAM (the Linux program).
"""

import os
import signal
import subprocess
import time
import unittest
from io import BytesIO

from PIL import Image, ImageChops

SIZE = (512, 512)
FIREFOX_WINDOW = "^tarnel — Mozilla Firefox$"
PROGRAM_WINDOW = "^tarnel$"
BACKGROUND = (0, 0, 0)

# How far the page's picture may be from the program's: what was measured
# here (Firefox ESR 153 and the Linux program both through Mesa's llvmpipe
# on Xvfb), for each picture. The page lights its vertices in the shader of
# Emscripten's GL emulation, the program in Mesa's fixed-function pipeline:
# the same equation in float, rounded to 8 bits apart, so a colour may be one
# step off anywhere. Beyond one step, only on a silhouette: the two place the
# vertices with matrices worked out apart (the page's in WebAssembly, the
# program's in Mesa), so a pixel at an edge may fall to the background in
# one and to the scene, or another face, in the other. For each picture: the pixels one
# step off, those further off on a silhouette, and the largest difference in
# any channel.
TOLERANCE = {
    "first picture": (1393, 1, 62),
    "after x": (1330, 0, 1),
    "after Caps Lock and x": (1296, 1, 9),
}

# Time for a key's frame to reach the screen, and for a moving picture to
# move.
SETTLE = 0.5

# Time any one tool may take: import, for one, waits for a click on the
# screen when its window is gone.
TOOL_TIMEOUT = 20


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=TOOL_TIMEOUT).stdout


class Screen:
    """A private Xvfb of 512 x 512 and what is on it."""

    def __init__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % SIZE, "-nolisten", "tcp"],
            pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as number:
            os.environ["DISPLAY"] = ":" + number.readline().strip()

    def close(self):
        self.server.terminate()
        self.server.wait()

    @staticmethod
    def find(name, process, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if process.poll() is not None:
                raise AssertionError("%s ended before its window showed" % process.args)
            # A window that is mapped: until then its picture cannot be taken.
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                                   capture_output=True, text=True, timeout=TOOL_TIMEOUT)
            if found.stdout.split():
                return found.stdout.split()[0]
            time.sleep(0.2)
        raise AssertionError("no window named %s in %d s" % (name, timeout))

    @staticmethod
    def wait_until_gone(name, timeout=30):
        deadline = time.monotonic() + timeout
        while subprocess.run(["xdotool", "search", "--name", name], capture_output=True,
                             timeout=TOOL_TIMEOUT).stdout.split():
            if time.monotonic() > deadline:
                raise AssertionError("the window named %s stayed %d s after its program was ended" % (name, timeout))
            time.sleep(0.2)

    @staticmethod
    def geometry(window):
        """The window's place and size on the screen, (x, y, width, height)."""
        values = dict(line.split("=") for line in run("xdotool", "getwindowgeometry", "--shell", window).split())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    @staticmethod
    def picture(window):
        return Image.open(BytesIO(subprocess.run(
            ["import", "-window", window, "png:-"], check=True, capture_output=True, timeout=TOOL_TIMEOUT).stdout)).convert("RGB")

    @classmethod
    def still_picture(cls, window, timeout=30):
        """The window's picture once it is drawn and two in a row agree."""
        deadline = time.monotonic() + timeout
        last = None
        while time.monotonic() < deadline:
            now = cls.picture(window)
            if last is not None and now.getbbox() and same(now, last):
                return now
            last = now
            time.sleep(0.3)
        raise AssertionError("the window's picture did not stand still in %d s" % timeout)

    @staticmethod
    def keys(window, *names):
        """Types the keys through XTest into the window, which has the focus."""
        run("xdotool", "windowfocus", "--sync", window)
        run("xdotool", "key", "--delay", "50", *names)
        time.sleep(SETTLE)


def same(a, b):
    return ImageChops.difference(a, b).getbbox() is None


def differences(page, program):
    """Counts the pixels whose largest channel difference is one step, and
    those that differ more, on a silhouette (a pixel with both background and
    scene in the 3 x 3 square around it in the program's picture) and
    elsewhere. Returns (rounded, edge, off_edge, the largest difference of
    each channel)."""
    program_pixels = program.load()
    width, height = program.size
    rounded = edge = off_edge = 0
    diff = ImageChops.difference(page, program)
    largest = tuple(high for _, high in diff.getextrema())
    steps = diff.load()
    left, top, right, bottom = diff.getbbox() or (0, 0, 0, 0)
    for y in range(top, bottom):
        for x in range(left, right):
            step = max(steps[x, y])
            if step == 0:
                continue
            if step == 1:
                rounded += 1
                continue
            square = {program_pixels[i, j] == BACKGROUND
                      for i in range(max(x - 1, 0), min(x + 2, width))
                      for j in range(max(y - 1, 0), min(y + 2, height))}
            if len(square) == 2:
                edge += 1
            else:
                off_edge += 1
    return rounded, edge, off_edge, largest


class FirefoxTest(unittest.TestCase):
    """Each test opens the page anew, so that one that fails leaves nothing
    moved for the next."""

    @classmethod
    def setUpClass(cls):
        cls.screen = Screen()
        cls.addClassCleanup(cls.screen.close)
        cls.program_pictures()

    @classmethod
    def program_pictures(cls):
        """The Linux program's pictures: at the start, after x, after X."""
        program = subprocess.Popen([os.environ["TARNEL_HOST_PROGRAM"]])
        try:
            window = Screen.find(PROGRAM_WINDOW, program)
            cls.program_start = Screen.still_picture(window)
            Screen.keys(window, "x")
            cls.program_right = Screen.still_picture(window)
            Screen.keys(window, "X", "X")
            cls.program_left = Screen.still_picture(window)
        finally:
            program.terminate()
            program.wait()

    def setUp(self):
        # What the page writes to its console comes out when the browser ends.
        self.browser = subprocess.Popen(
            ["sh", os.environ["TARNEL_WEB_BROWSER"], "firefox-esr", "file://%s?fill" % os.environ["TARNEL_PAGE"]],
            start_new_session=True)
        self.addCleanup(self.close_page)
        self.window = Screen.find(FIREFOX_WINDOW, self.browser, timeout=60)
        self.page_start = Screen.still_picture(self.window, timeout=60)

    def close_page(self):
        os.killpg(self.browser.pid, signal.SIGTERM)
        self.browser.wait()
        # Firefox may outlive the script by a moment; the next test must not
        # find its window.
        Screen.wait_until_gone(FIREFOX_WINDOW)

    def shown(self):
        """The page's picture once a key's frame has had time to show."""
        return Screen.picture(self.window)

    def becomes(self, expected, timeout=10):
        """Whether the page's picture comes to be EXPECTED, on a slow machine
        too."""
        deadline = time.monotonic() + timeout
        while not same(self.shown(), expected):
            if time.monotonic() > deadline:
                return False
            time.sleep(0.1)
        return True

    def moving(self):
        """Whether the page's picture changes over a little time."""
        before = self.shown()
        time.sleep(SETTLE)
        return not same(before, self.shown())

    def assertLikeProgram(self, program, what):
        page = Screen.still_picture(self.window)
        rounded, edge, off_edge, largest = differences(page, program)
        measured = ("%s: %d pixels one step off, %d on a silhouette and %d elsewhere further off; "
                    "largest difference (red, green, blue) %s" % (what, rounded, edge, off_edge, largest))
        print(measured)
        most_rounded, most_edge, largest_allowed = TOLERANCE[what]
        self.assertEqual(off_edge, 0, measured)
        self.assertLessEqual(edge, most_edge, measured)
        self.assertLessEqual(rounded, most_rounded, measured)
        self.assertLessEqual(max(largest), largest_allowed, measured)

    def test_first_picture_is_the_programs(self):
        # Where the canvas sits: it is the window, at the screen's top left,
        # 512 x 512 as the program's. A canvas smaller than the window, or
        # placed lower, would show the program's picture scaled or shifted.
        self.assertEqual(Screen.geometry(self.window), (0, 0) + SIZE)
        self.assertLikeProgram(self.program_start, "first picture")

    def test_eye_keys_move_the_eye_as_on_the_desktop(self):
        Screen.keys(self.window, "x")
        self.assertLikeProgram(self.program_right, "after x")
        Screen.keys(self.window, "X")
        self.assertTrue(self.becomes(self.page_start), "X did not bring the eye back after x")
        # With Caps Lock on, the x key types X.
        Screen.keys(self.window, "Caps_Lock", "x", "Caps_Lock")
        self.assertLikeProgram(self.program_left, "after Caps Lock and x")
        Screen.keys(self.window, "x")
        self.assertTrue(self.becomes(self.page_start), "x did not bring the eye back after X")

    def test_upper_case_and_space_do_nothing_at_rest(self):
        for key in ("S", "J", "K", "R", "space"):
            with self.subTest(key=key):
                Screen.keys(self.window, key)
                self.assertTrue(same(self.shown(), self.page_start), "%s changed the picture" % key)

    def test_solve_and_its_speed(self):
        Screen.keys(self.window, "s", "k", "k")
        halted = Screen.still_picture(self.window)
        self.assertFalse(same(halted, self.page_start), "s did not start the solve")
        # Two k from the starting speed stop the ring, so a key that acted
        # as j or s, or a reset, would change the still picture.
        for key in ("J", "S", "R", "space"):
            with self.subTest(key=key):
                Screen.keys(self.window, key)
                self.assertTrue(same(self.shown(), halted), "%s changed the halted solve" % key)
        Screen.keys(self.window, "j")
        self.assertTrue(self.moving(), "j did not set the ring going again")
        # At 0.05 one k would stop it; K must not.
        Screen.keys(self.window, "K")
        self.assertTrue(self.moving(), "K stopped the ring")
        Screen.keys(self.window, "r")
        self.assertTrue(self.becomes(self.page_start), "r did not bring the stack back")
        Screen.keys(self.window, "j", "j", "s")
        self.assertTrue(self.moving(), "s after j did not start the solve")


if __name__ == "__main__":
    unittest.main(verbosity=2)
