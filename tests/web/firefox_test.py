"""The page in Firefox ESR, driven as a user drives it.

Debian has no driver for Firefox, so the test works from outside the browser,
on a private Xvfb whose screen is the size of the desktop's window, 512 x 512:
scripts/web-browser opens tarnel.html?fill in kiosk mode in a window of that
size at the screen's top left, the keys go to the focused window through
XTest (xdotool), once the page has been seen to have the keyboard (a copy of
tarnel.html with web_helpers' PAGE_SIGNALS before its scripts), and the
pictures come from the window (import). In kiosk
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
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_helpers import (PROGRAM_WINDOW, differences_in_squares, find_window, firefox, geometry, keys,  # noqa: E402
                         page_with_signals, pressed, same, start_xvfb, still_window, stop, wait_for,
                         window_picture)

SIZE = (512, 512)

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


class FirefoxTest(unittest.TestCase):
    """Each test opens the page anew, so that one that fails leaves nothing
    moved for the next."""

    @classmethod
    def setUpClass(cls):
        cls.addClassCleanup(stop, start_xvfb(*SIZE))
        folder = tempfile.mkdtemp(prefix="tarnel-firefox-")
        cls.addClassCleanup(shutil.rmtree, folder)
        cls.page = page_with_signals(os.environ["TARNEL_PAGE"], folder)
        cls.program_pictures()

    @classmethod
    def program_pictures(cls):
        """The Linux program's pictures: at the start, after x, after X."""
        program = subprocess.Popen([os.environ["TARNEL_HOST_PROGRAM"]])
        try:
            window = find_window(PROGRAM_WINDOW, program)
            cls.program_start = still_window(window)
            cls.program_right = pressed(window, cls.program_start, "x")
            keys(window, "X")
            wait_for("the program's first picture back after X",
                     lambda: same(window_picture(window), cls.program_start), every=0.1)
            cls.program_left = pressed(window, cls.program_start, "X")
        finally:
            stop(program)

    def setUp(self):
        self.window = self.enterContext(firefox(os.environ["TARNEL_WEB_BROWSER"], f"file://{self.page}?fill",
                                                keyboard=True))
        self.page_start = still_window(self.window, "the page's first picture")

    def shown(self):
        return window_picture(self.window)

    def becomes(self, expected, what):
        """Waits until the page's picture is expected."""
        wait_for(what, lambda: same(self.shown(), expected), every=0.1)

    def leaves(self, picture, what):
        """Waits until the page's picture differs from picture."""
        wait_for(what, lambda: not same(self.shown(), picture), every=0.1)

    def assertLikeProgram(self, page, program, what):
        rounded, edge, off_edge, largest = differences_in_squares(page, program)
        measured = ("%s: %d pixels one step off, %d on a silhouette and %d elsewhere further off; "
                    "largest difference (red, green, blue) %s" % (what, rounded, edge, off_edge, largest))
        print(measured)
        most_rounded, most_edge, largest_allowed = TOLERANCE[what]
        self.assertEqual(off_edge, 0, measured)
        self.assertLessEqual(edge, most_edge, measured)
        self.assertLessEqual(rounded, most_rounded, measured)
        self.assertLessEqual(max(largest), largest_allowed, measured)

    def do_nothing(self, names, still, what):
        """Each key of names leaves the still picture as it is: typed with
        an x after it, whose picture after still is known, the picture
        becomes that; X then brings still back."""
        moved = pressed(self.window, still, "x")
        keys(self.window, "X")
        self.becomes(still, f"{what}: the picture back after x and X")
        for name in names:
            with self.subTest(key=name):
                keys(self.window, name, "x")
                self.becomes(moved, f"{name} changed {what}: after {name} and x, not the picture of x alone")
                keys(self.window, "X")
                self.becomes(still, f"{what}: the picture back after {name}, x and X")

    def test_first_picture_is_the_programs(self):
        # Where the canvas sits: it is the window, at the screen's top left,
        # 512 x 512 as the program's. A canvas smaller than the window, or
        # placed lower, would show the program's picture scaled or shifted.
        self.assertEqual(geometry(self.window), (0, 0) + SIZE)
        self.assertLikeProgram(self.page_start, self.program_start, "first picture")

    def test_eye_keys_move_the_eye_as_on_the_desktop(self):
        self.assertLikeProgram(pressed(self.window, self.page_start, "x"), self.program_right, "after x")
        keys(self.window, "X")
        self.becomes(self.page_start, "X bringing the eye back after x")
        # With Caps Lock on, the x key types X.
        self.assertLikeProgram(pressed(self.window, self.page_start, "Caps_Lock", "x", "Caps_Lock"),
                               self.program_left, "after Caps Lock and x")
        keys(self.window, "x")
        self.becomes(self.page_start, "x bringing the eye back after X")

    def test_upper_case_and_space_do_nothing_at_rest(self):
        self.do_nothing(("S", "J", "K", "R", "space"), self.page_start, "the picture at rest")

    def test_solve_and_its_speed(self):
        # The ring must be seen to rise before the two k: keys typed in one
        # go may all come before the first frame, and then it stops where
        # it stood.
        keys(self.window, "s")
        self.leaves(self.page_start, "s starting the solve")
        keys(self.window, "k", "k")
        halted = still_window(self.window, "the solve halted by two k")
        self.assertFalse(same(halted, self.page_start), "two k brought the ring back down")
        # Two k from the starting speed stop the ring, so a key that acted
        # as j or s, or a reset, would change the still picture.
        self.do_nothing(("J", "S", "R", "space"), halted, "the halted solve")
        keys(self.window, "j")
        self.leaves(halted, "j setting the ring going again")
        # At 0.05 one k would stop it; K must not. After the reset, a solve
        # at the speed K left moves.
        keys(self.window, "K", "r")
        self.becomes(self.page_start, "r bringing the stack back")
        keys(self.window, "s")
        self.leaves(self.page_start, "the solve after K and r moving (K stopped the ring?)")
        keys(self.window, "r")
        self.becomes(self.page_start, "r bringing the stack back")
        keys(self.window, "j", "j", "s")
        self.leaves(self.page_start, "s after j starting the solve")


    def test_zoom_by_keys_keeps_the_buffer_the_windows(self):
        # Firefox's zoom steps from 100 % are 110, 120 and 133 %. With ?fill
        # the canvas is the window, 512 / zoom CSS pixels a side, and its
        # drawing buffer that times the ratio: 512 device pixels again, the
        # window's, so that the picture is the first one, measured at 110
        # and 120 %. At 133 % the CSS size rounds to a buffer a pixel off
        # the window's, and the picture moves: the sign that the zoom came.
        # A buffer left at the old ratio would be stretched over the window.
        keys(self.window, "ctrl+plus", "ctrl+plus", "ctrl+plus")
        self.leaves(self.page_start, "the picture at a zoom of 133 %")
        keys(self.window, "ctrl+minus")
        self.becomes(self.page_start, "the first picture at a zoom of 120 %, after 133 % "
                     "(is the drawing buffer not the CSS size times the new ratio?)")
        keys(self.window, "ctrl+plus")
        self.leaves(self.page_start, "the picture at a zoom of 133 % again")
        keys(self.window, "ctrl+0")
        self.becomes(self.page_start, "the first picture at a zoom of 100 %, after 133 % "
                     "(is the drawing buffer not the CSS size times the new ratio?)")


if __name__ == "__main__":
    unittest.main(verbosity=2)
